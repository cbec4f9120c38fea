// A TCP relay that makes a loopback connection behave like a long link: every byte is passed on
// unchanged, a set delay after it arrived, in each direction.
//
//   latency_relay <listen port, 0 for any> <target host> <target port> [delay ms, default 10]
//                 [window bytes] [rate bytes/s]
//
// Prints "port <n>" once it listens on 127.0.0.1, then relays every connection it accepts to the
// target until it is killed. A direction holds at most the window in flight: a byte counts from
// the moment the relay reads it until the other direction's delay after it was delivered, when
// its acknowledgement would be back at the sender on a real link. So one connection carries at
// most window / (2 x delay) per second, as TCP with that window would on such a link. The default
// window is the system's largest TCP receive buffer (net.ipv4.tcp_rmem), which a real connection
// reaches once it has grown its window; 0 means no limit, a negative value the default. With a
// rate, each direction of the link passes at most that many bytes per second, shared by all
// connections, as a link of that bandwidth would (0: no limit).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One direction of the link's bandwidth, shared by every connection relayed.
class Bandwidth
{
public:
    explicit Bandwidth(double bytesPerSecond) : _rate(bytesPerSecond) {}

    // Waits until bytes have passed the link after everything sent before them.
    void Pass(std::size_t bytes)
    {
        if (_rate <= 0)
            return;
        Clock::time_point done;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _free = std::max(_free, Clock::now())
                    + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(bytes) / _rate));
            done = _free;
        }
        std::this_thread::sleep_until(done);
    }

private:
    const double _rate;
    std::mutex _mutex;
    Clock::time_point _free;
};

// One direction of a relayed connection: a reader that takes bytes from the source as the window
// allows, and a writer that hands each chunk to the destination when its delay is over.
class DelayLine
{
public:
    DelayLine(int from, int to, std::chrono::milliseconds delay,
              std::chrono::milliseconds ackDelay, std::size_t window, Bandwidth &link)
        : _from(from), _to(to), _delay(delay), _ackDelay(ackDelay), _window(window), _link(link)
    {
    }

    void Run()
    {
        std::thread writer([this] { writeLoop(); });
        readLoop();
        writer.join();
    }

private:
    struct Chunk
    {
        Clock::time_point due;
        std::vector<char> bytes;
        std::size_t length = 0; // 0: the source has closed
    };

    struct Credit
    {
        Clock::time_point due;
        std::size_t bytes;
    };

    void readLoop()
    {
        std::vector<char> buffer(ChunkBytes);
        for (;;) {
            std::size_t room = buffer.size();
            std::vector<char> bytes;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                for (;;) {
                    takeCredits(Clock::now());
                    if (_window == 0 || _inFlight < _window)
                        break;
                    if (_credits.empty())
                        _changed.wait(lock);
                    else
                        _changed.wait_until(lock, _credits.front().due);
                }
                if (_window != 0)
                    room = std::min(room, _window - _inFlight);
                // Chunk buffers go round between reader and writer: no allocation per chunk,
                // whatever sizes the traffic comes in.
                if (!_spare.empty()) {
                    bytes = std::move(_spare.back());
                    _spare.pop_back();
                }
            }
            const ssize_t got = ::read(_from, buffer.data(), room);
            if (got > 0)
                bytes.assign(buffer.data(), buffer.data() + got);
            std::lock_guard<std::mutex> lock(_mutex);
            Chunk chunk{Clock::now() + _delay, std::move(bytes), 0};
            if (got > 0) {
                chunk.length = std::size_t(got);
                _inFlight += std::size_t(got);
            }
            _chunks.push_back(std::move(chunk));
            _changed.notify_all();
            if (got <= 0)
                return;
        }
    }

    void writeLoop()
    {
        for (;;) {
            // Everything that is due goes out in one pass: a wake-up per chunk would cap the rate.
            std::deque<Chunk> due;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _changed.wait(lock, [this] { return !_chunks.empty(); });
                const Clock::time_point first = _chunks.front().due;
                lock.unlock();
                std::this_thread::sleep_until(first);
                lock.lock();
                const Clock::time_point now = Clock::now();
                while (!_chunks.empty() && _chunks.front().due <= now) {
                    due.push_back(std::move(_chunks.front()));
                    _chunks.pop_front();
                }
            }
            std::size_t delivered = 0;
            for (const Chunk &chunk : due) {
                if (chunk.length == 0) {
                    ::shutdown(_to, SHUT_WR);
                    return;
                }
                _link.Pass(chunk.length);
                for (std::size_t sent = 0; sent < chunk.length;) {
                    const ssize_t n = ::write(_to, chunk.bytes.data() + sent, chunk.length - sent);
                    if (n <= 0) {
                        // The destination is gone: stop reading the source as well.
                        ::shutdown(_from, SHUT_RD);
                        return drain();
                    }
                    sent += std::size_t(n);
                }
                delivered += chunk.length;
            }
            std::lock_guard<std::mutex> lock(_mutex);
            _credits.push_back({Clock::now() + _ackDelay, delivered});
            for (Chunk &chunk : due) {
                if (_spare.size() < MaxSpare)
                    _spare.push_back(std::move(chunk.bytes));
            }
            _changed.notify_all();
        }
    }

    // Lets the reader reach its end after the destination failed.
    void drain()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _window = 0;
        _changed.notify_all();
        _changed.wait(lock, [this] {
            const bool closed = !_chunks.empty() && _chunks.back().length == 0;
            _chunks.clear();
            return closed;
        });
    }

    void takeCredits(Clock::time_point now)
    {
        while (!_credits.empty() && _credits.front().due <= now) {
            _inFlight -= _credits.front().bytes;
            _credits.pop_front();
        }
    }

    static constexpr std::size_t ChunkBytes = 256 * 1024;
    static constexpr std::size_t MaxSpare = 1024;

    const int _from;
    const int _to;
    const std::chrono::milliseconds _delay;
    const std::chrono::milliseconds _ackDelay;
    std::size_t _window;
    Bandwidth &_link;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Chunk> _chunks;
    std::deque<Credit> _credits;
    std::vector<std::vector<char>> _spare;
    std::size_t _inFlight = 0;
};

int ConnectTo(const std::string &host, const std::string &port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

std::size_t SystemWindow()
{
    std::ifstream rmem("/proc/sys/net/ipv4/tcp_rmem");
    std::size_t least = 0, initial = 0, most = 0;
    return rmem >> least >> initial >> most ? most : 6 * 1024 * 1024;
}

void NoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4 || argc > 7) {
        std::fprintf(stderr, "usage: latency_relay <listen port> <target host> <target port> "
                             "[delay ms] [window bytes] [rate bytes/s]\n");
        return 2;
    }
    const std::string host = argv[2];
    const std::string port = argv[3];
    const std::chrono::milliseconds delay(argc > 4 ? std::atol(argv[4]) : 10);
    const std::size_t window = argc > 5 && std::atoll(argv[5]) >= 0 ? std::size_t(std::atoll(argv[5]))
                                                                     : SystemWindow();
    const double rate = argc > 6 ? std::atof(argv[6]) : 0;
    static Bandwidth upward(rate), downward(rate);
    std::signal(SIGPIPE, SIG_IGN);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 64) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("latency_relay");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::thread([client, host, port, delay, window] {
            const int server = ConnectTo(host, port);
            if (server < 0) {
                ::close(client);
                return;
            }
            NoDelay(client);
            NoDelay(server);
            DelayLine up(client, server, delay, delay, window, upward);
            DelayLine down(server, client, delay, delay, window, downward);
            std::thread upward([&up] { up.Run(); });
            down.Run();
            upward.join();
            ::close(client);
            ::close(server);
        }).detach();
    }
}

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
// reaches once it has grown its window; 0 means no limit (the relay then holds at most 64 MiB of a
// direction at once), a negative value the default. With a rate, each direction of the link passes
// at most that many bytes per second, shared by all connections, as a link of that bandwidth
// would (0: no limit).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <new>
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

    bool Bounded() const { return _rate > 0; }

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

// Memory that the bytes of one direction pass through: mapped once, its pages made as the bytes
// first reach them (in huge pages where the system gives them), never copied again.
class Ring
{
public:
    explicit Ring(std::size_t bytes)
        : _capacity((bytes + HugePage - 1) / HugePage * HugePage),
          _data(static_cast<char *>(::mmap(nullptr, _capacity, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)))
    {
        if (_data == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(_data, _capacity, MADV_HUGEPAGE);
    }
    ~Ring() { ::munmap(_data, _capacity); }
    Ring(const Ring &) = delete;
    Ring &operator=(const Ring &) = delete;

    std::size_t Capacity() const { return _capacity; }
    // The byte at a position counted from the first byte ever put in.
    char *At(std::size_t position) const { return _data + position % _capacity; }
    // How many bytes from a position lie one after another before the ring wraps.
    std::size_t RunFrom(std::size_t position) const { return _capacity - position % _capacity; }

private:
    static constexpr std::size_t HugePage = 2 * 1024 * 1024;
    const std::size_t _capacity;
    char *const _data;
};

// One direction of a relayed connection: a reader that takes bytes from the source as the window
// allows, and a writer that hands them to the destination when their delay is over. The bytes
// wait in a ring between the two; chunks only say how many bytes were read when.
class DelayLine
{
public:
    DelayLine(int from, int to, std::chrono::milliseconds delay,
              std::chrono::milliseconds ackDelay, std::size_t window, Bandwidth &link)
        : _from(from), _to(to), _delay(delay), _ackDelay(ackDelay), _window(window), _link(link),
          _ring(window != 0 ? window : UnboundRing)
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
        std::size_t length = 0; // 0: the source has closed
    };

    struct Credit
    {
        Clock::time_point due;
        std::size_t bytes;
    };

    void readLoop()
    {
        for (;;) {
            std::size_t room = 0;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                for (;;) {
                    takeCredits(Clock::now());
                    const std::size_t windowRoom =
                        _window == 0 ? ChunkBytes : _window - std::min(_window, _inFlight);
                    const std::size_t ringRoom = _ring.Capacity() - (_read - _written);
                    room = std::min({windowRoom, ringRoom, ChunkBytes, _ring.RunFrom(_read)});
                    if (room > 0)
                        break;
                    if (ringRoom == 0 || _credits.empty())
                        _changed.wait(lock);
                    else
                        _changed.wait_until(lock, _credits.front().due);
                }
            }
            // Only this thread moves _read: the room after it is the reader's until then.
            const ssize_t got = ::read(_from, _ring.At(_read), room);
            std::lock_guard<std::mutex> lock(_mutex);
            const std::size_t length = got > 0 ? std::size_t(got) : 0;
            _chunks.push_back({Clock::now() + _delay, length});
            _read += length;
            _inFlight += length;
            _changed.notify_all();
            if (got <= 0)
                return;
        }
    }

    void writeLoop()
    {
        std::vector<std::size_t> lengths;
        for (;;) {
            // Everything that is due goes out in one pass: a wake-up per chunk would cap the rate.
            lengths.clear();
            std::size_t from = 0;
            bool closed = false;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _changed.wait(lock, [this] { return !_chunks.empty(); });
                const Clock::time_point first = _chunks.front().due;
                lock.unlock();
                std::this_thread::sleep_until(first);
                lock.lock();
                const Clock::time_point now = Clock::now();
                from = _written;
                while (!closed && !_chunks.empty() && _chunks.front().due <= now) {
                    closed = _chunks.front().length == 0;
                    if (!closed)
                        lengths.push_back(_chunks.front().length);
                    _chunks.pop_front();
                }
            }
            std::size_t due = 0;
            for (const std::size_t length : lengths)
                due += length;
            // Without a bandwidth the due bytes, one after another in the ring, go in one write;
            // with one, chunk by chunk as the link passes them.
            bool written = true;
            if (_link.Bounded()) {
                for (const std::size_t length : lengths) {
                    _link.Pass(length);
                    written = writeOut(from, length);
                    if (!written)
                        break;
                    from += length;
                }
            } else {
                written = writeOut(from, due);
            }
            if (!written) {
                // The destination is gone: stop reading the source as well.
                ::shutdown(_from, SHUT_RD);
                return drain();
            }
            if (closed) {
                ::shutdown(_to, SHUT_WR);
                return;
            }
            std::lock_guard<std::mutex> lock(_mutex);
            _written += due;
            _credits.push_back({Clock::now() + _ackDelay, due});
            _changed.notify_all();
        }
    }

    // Writes length bytes of the ring from a position on; false when the destination failed.
    bool writeOut(std::size_t from, std::size_t length)
    {
        for (std::size_t sent = 0; sent < length;) {
            const std::size_t run = std::min(length - sent, _ring.RunFrom(from + sent));
            const ssize_t n = ::write(_to, _ring.At(from + sent), run);
            if (n <= 0)
                return false;
            sent += std::size_t(n);
        }
        return true;
    }

    // Lets the reader reach its end after the destination failed: whatever it reads is dropped.
    void drain()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _window = 0;
        for (;;) {
            const bool closed = !_chunks.empty() && _chunks.back().length == 0;
            _chunks.clear();
            _written = _read;
            _changed.notify_all();
            if (closed)
                return;
            _changed.wait(lock);
        }
    }

    void takeCredits(Clock::time_point now)
    {
        while (!_credits.empty() && _credits.front().due <= now) {
            _inFlight -= _credits.front().bytes;
            _credits.pop_front();
        }
    }

    static constexpr std::size_t ChunkBytes = 256 * 1024;
    // The ring of a direction without a window.
    static constexpr std::size_t UnboundRing = 64 * 1024 * 1024;

    const int _from;
    const int _to;
    const std::chrono::milliseconds _delay;
    const std::chrono::milliseconds _ackDelay;
    std::size_t _window;
    Bandwidth &_link;
    Ring _ring;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Chunk> _chunks;
    std::deque<Credit> _credits;
    // Bytes put into the ring and taken out of it since the start.
    std::size_t _read = 0;
    std::size_t _written = 0;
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

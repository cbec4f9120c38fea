#pragma once

#include <atomic>
#include <thread>

// A TCP relay on 127.0.0.1 in front of a server: its first connection is taken and left without a
// byte either way, as a connection looks to a client while the server's kernel still holds it
// unaccepted (its accept queue was full when the client's last handshake packet came); every
// later one is relayed to the server's port, both ways. Stops and closes everything when it goes.
class HoldFirstRelay
{
public:
    explicit HoldFirstRelay(int targetPort);
    ~HoldFirstRelay();
    HoldFirstRelay(const HoldFirstRelay &) = delete;
    HoldFirstRelay &operator=(const HoldFirstRelay &) = delete;

    // The port it listens on; 0 when it could not listen.
    int port() const { return m_port; }
    // How many connections it took, the held one among them.
    int accepted() const { return m_accepted.load(); }

private:
    void run();

    const int m_targetPort;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

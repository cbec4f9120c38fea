#pragma once

#include <session.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace zutest {

// What the test session server knows and has seen, shared by its verifier, its session manager
// and its sessions, read by the tests: the users that may log in, per login the sessions made and
// destroyed and the pings they answered, and the callback each login registered (the newest
// session's), through which messages are relayed. Safe for any thread.
class ZuTestSessionBook
{
public:
    // getCentralControls for this user id fails with Ice::ObjectNotExistException.
    static const char *const FailingUserId;

    void AddUser(const std::string &user, const std::string &password);
    bool Check(const std::string &user, const std::string &password) const;

    void SessionCreated(const std::string &login);
    void SessionDestroyed(const std::string &login);
    // Counts a ping; true when the ping is to fail (FailNextPing).
    bool Pinged(const std::string &login);
    // The next ping of a session of login fails, once.
    void FailNextPing(const std::string &login);

    int Created(const std::string &login) const;
    int Destroyed(const std::string &login) const;
    int Pings(const std::string &login) const;
    // Sessions of login made and not destroyed.
    int Live(const std::string &login) const;

    void SetCallback(const std::string &login, const tillora::CallbackClientPrx &callback);
    // Forgets the callback of login when it is this one.
    void DropCallback(const std::string &login, const tillora::CallbackClientPrx &callback);
    // The callback login registered last (null when none).
    tillora::CallbackClientPrx Callback(const std::string &login) const;

private:
    struct Counts
    {
        int created = 0;
        int destroyed = 0;
        int pings = 0;
    };

    Counts CountsOf(const std::string &login) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_users;
    std::map<std::string, Counts> m_counts;
    std::set<std::string> m_failingPings;
    std::map<std::string, tillora::CallbackClientPrx> m_callbacks;
};

} // namespace zutest

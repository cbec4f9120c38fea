/*
 * Keeps the users, counters, pending ping failures and callbacks of the test server, all keyed by
 * login and guarded by one mutex. Server threads write while tests read; each public call takes
 * the lock once and hands out copies, so no caller refers into the maps afterwards.
 */
#include "ZuTestSessionBook.h"

namespace zutest {

const char *const ZuTestSessionBook::FailingUserId = "fail";

void ZuTestSessionBook::AddUser(const std::string &user, const std::string &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_users[user] = password;
}

bool ZuTestSessionBook::Check(const std::string &user, const std::string &password) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_users.find(user);
    return it != m_users.end() && it->second == password;
}

void ZuTestSessionBook::SessionCreated(const std::string &login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] starts a login not seen before with zero counts.
    ++m_counts[login].created;
}

void ZuTestSessionBook::SessionDestroyed(const std::string &login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[login].destroyed;
}

bool ZuTestSessionBook::Pinged(const std::string &login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[login].pings;
    // The failure is used up here. The set holds a login once, so two FailNextPing calls before a
    // ping still fail only one ping.
    return m_failingPings.erase(login) > 0;
}

void ZuTestSessionBook::FailNextPing(const std::string &login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failingPings.insert(login);
}

int ZuTestSessionBook::Created(const std::string &login) const
{
    return CountsOf(login).created;
}

int ZuTestSessionBook::Destroyed(const std::string &login) const
{
    return CountsOf(login).destroyed;
}

int ZuTestSessionBook::Pings(const std::string &login) const
{
    return CountsOf(login).pings;
}

int ZuTestSessionBook::Live(const std::string &login) const
{
    // Both numbers come from one locked copy, so a session ending in between cannot skew them: 3
    // created and 1 destroyed give 2.
    const Counts counts = CountsOf(login);
    return counts.created - counts.destroyed;
}

void ZuTestSessionBook::SetCallback(const std::string &login, const tillora::CallbackClientPrx &callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callbacks[login] = callback;
}

void ZuTestSessionBook::DropCallback(const std::string &login, const tillora::CallbackClientPrx &callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_callbacks.find(login);
    // If session A registered a proxy and session B of the same login then another, destroying A
    // finds B's proxy here and leaves it.
    if (it != m_callbacks.end() && callback && it->second == callback)
        m_callbacks.erase(it);
}

tillora::CallbackClientPrx ZuTestSessionBook::Callback(const std::string &login) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_callbacks.find(login);
    return it == m_callbacks.end() ? tillora::CallbackClientPrx() : it->second;
}

ZuTestSessionBook::Counts ZuTestSessionBook::CountsOf(const std::string &login) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Using find instead of operator[] keeps a mere query from adding the login.
    const auto it = m_counts.find(login);
    return it == m_counts.end() ? Counts() : it->second;
}

} // namespace zutest

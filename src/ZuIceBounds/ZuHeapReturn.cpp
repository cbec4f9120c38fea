/*
 * Measures the resident set from /proc, subtracts what the caller counts, and trims the C
 * library's heap when the remainder has grown far enough above its lowest value so far.
 */
#include "ZuHeapReturn.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zuicebounds {

namespace {

// The process's resident set in bytes, or -1.
std::int64_t Resident()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    long long size = 0;
    long long resident = -1;
    const int read = std::fscanf(statm, "%lld %lld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

ZuHeapReturn::ZuHeapReturn()
    : m_quietest(Resident())
{
#ifdef __GLIBC__
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

void ZuHeapReturn::consider(std::int64_t counted, const IceUtil::Time &now)
{
    const std::int64_t resident = Resident();
    if (resident < 0)
        return;
    const std::int64_t beside = resident - counted;
    m_quietest = m_quietest < 0 ? beside : std::min(m_quietest, beside);
    // With a lowest value of 40 MiB, 50 MiB counted and 114 MiB resident, 64 MiB lie beside: 24
    // more, just enough to trim.
    if (beside - m_quietest < PressureBytes
        || (m_trimmed != IceUtil::Time() && now - m_trimmed < IceUtil::Time::milliSeconds(TrimMs)))
        return;
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    m_trimmed = now;
}

} // namespace zuicebounds

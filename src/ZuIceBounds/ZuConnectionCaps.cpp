/*
 * Derives connection bounds from the process's soft descriptor limit and the descriptors open now;
 * nothing is kept between calls, so a result is only a snapshot.
 */
#include "ZuConnectionCaps.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace zuicebounds {

int ZuConnectionCaps::openDescriptors()
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(folder)) {
        // Skips the "." and ".." entries, which are no descriptors.
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(folder);
    // Less the folder's own.
    return std::max(0, count - 1);
}

int ZuConnectionCaps::descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return int(std::min<rlim_t>(limit.rlim_cur, INT_MAX / 2));
}

int ZuConnectionCaps::acceptQueue(int limit)
{
    return limit <= 0 ? 0 : std::max(8, std::min(4096, limit / 16));
}

int ZuConnectionCaps::descriptorsLeft()
{
    const int limit = descriptorLimit();
    // A limit of 0 also stands for a failed getrlimit, so that counts as no limit too.
    return limit <= 0 ? INT_MAX / 2 : std::max(0, limit - openDescriptors());
}

int ZuConnectionCaps::total(int descriptorsLeft, int dispatchThreads)
{
    // Widened because three times INT_MAX / 2 overflows an int. With 1000 left and 8 threads: 750
    // - 24 - 8 = 718.
    return std::max(1, int(static_cast<long long>(descriptorsLeft) * 3 / 4) - ReservedDescriptors
                           - std::max(0, dispatchThreads));
}

int ZuConnectionCaps::cuttingAtOnce(int descriptorsLeft)
{
    return std::max(1, descriptorsLeft / 4);
}

int ZuConnectionCaps::perAddress(int total, int wanted)
{
    return std::max(1, std::min(wanted, total / 2));
}

} // namespace zuicebounds

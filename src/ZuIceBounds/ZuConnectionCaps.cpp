#include "ZuConnectionCaps.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace zuicebounds {

namespace {

// The descriptors open in this process, or 0 when that cannot be read.
int OpenDescriptors()
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(folder);
    return count;
}

} // namespace

int ZuConnectionCaps::descriptorsLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT_MAX / 2;
    return int(std::max<long long>(0, std::min<long long>(INT_MAX / 2, static_cast<long long>(limit.rlim_cur)
                                                                           - OpenDescriptors())));
}

int ZuConnectionCaps::total(int descriptorsLeft, int dispatchThreads)
{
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

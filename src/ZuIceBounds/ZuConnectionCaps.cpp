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

int ZuConnectionCaps::total()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT_MAX / 2;
    const long long left = static_cast<long long>(limit.rlim_cur) - OpenDescriptors();
    return int(std::max<long long>(1, std::min<long long>(INT_MAX / 2, left * 3 / 4 - ReservedDescriptors)));
}

int ZuConnectionCaps::perAddress(int total, int wanted)
{
    return std::max(1, std::min(wanted, total / 2));
}

} // namespace zuicebounds

// Preloaded into the cabinet's crash child (LD_PRELOAD) to stop it at an exact point: right after
// a file at the path ZU_CABINET_STOP_AT has been removed, the process stops itself with SIGSTOP.
// The test sees it stopped, looks at what it left and kills it. Nothing else changes.
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void AfterRemoval(int dirfd, const char *path)
{
    const char *watched = std::getenv("ZU_CABINET_STOP_AT");
    if (!watched || !path)
        return;
    std::string absolute = path;
    if (path[0] != '/' && dirfd == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return;
        absolute = std::string(cwd) + "/" + path;
    }
    if (absolute == watched)
        raise(SIGSTOP);
}

} // namespace

extern "C" {

int unlink(const char *path) noexcept
{
    using Unlink = int (*)(const char *);
    const int result = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"))(path);
    if (result == 0)
        AfterRemoval(AT_FDCWD, path);
    return result;
}

int unlinkat(int dirfd, const char *path, int flags) noexcept
{
    using UnlinkAt = int (*)(int, const char *, int);
    const int result = reinterpret_cast<UnlinkAt>(dlsym(RTLD_NEXT, "unlinkat"))(dirfd, path, flags);
    if (result == 0)
        AfterRemoval(dirfd, path);
    return result;
}

} // extern "C"

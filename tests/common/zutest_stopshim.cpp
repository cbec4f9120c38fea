// Preloaded into a program by its tests (LD_PRELOAD) to stop it at an exact point, where the
// process stops itself with SIGSTOP; the test sees it stopped, looks at the files and kills it.
// Nothing else changes. The points:
// - ZU_STOP_AT: right after the ZU_STOP_AT_COUNT-th time (1 unless given) that a rename or a link
//   has put a file at this path;
// - ZU_STOP_AFTER_REMOVING: right after a file at this path has been removed.
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> s_count{0};

// Whether the path a call was given (relative to dirfd or the current folder) is the one the
// variable names.
bool IsWatched(const char *variable, int dirfd, const char *path)
{
    const char *watched = std::getenv(variable);
    if (!watched || !path)
        return false;
    std::string absolute = path;
    if (path[0] != '/' && dirfd == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        absolute = std::string(cwd) + "/" + path;
    }
    return absolute == watched;
}

void AfterNewName(int dirfd, const char *path)
{
    if (!IsWatched("ZU_STOP_AT", dirfd, path))
        return;
    const char *countText = std::getenv("ZU_STOP_AT_COUNT");
    const int wanted = countText ? std::atoi(countText) : 1;
    if (s_count.fetch_add(1) + 1 == wanted)
        raise(SIGSTOP);
}

void AfterRemoval(int dirfd, const char *path)
{
    if (IsWatched("ZU_STOP_AFTER_REMOVING", dirfd, path))
        raise(SIGSTOP);
}

template <typename Function>
Function Real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char *from, const char *to) noexcept
{
    const int result = Real<int (*)(const char *, const char *)>("rename")(from, to);
    if (result == 0)
        AfterNewName(AT_FDCWD, to);
    return result;
}

int renameat(int fromdir, const char *from, int todir, const char *to) noexcept
{
    const int result = Real<int (*)(int, const char *, int, const char *)>("renameat")(fromdir, from, todir, to);
    if (result == 0)
        AfterNewName(todir, to);
    return result;
}

int renameat2(int fromdir, const char *from, int todir, const char *to, unsigned int flags) noexcept
{
    const int result = Real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(
        fromdir, from, todir, to, flags);
    if (result == 0)
        AfterNewName(todir, to);
    return result;
}

int link(const char *from, const char *to) noexcept
{
    const int result = Real<int (*)(const char *, const char *)>("link")(from, to);
    if (result == 0)
        AfterNewName(AT_FDCWD, to);
    return result;
}

int linkat(int fromdir, const char *from, int todir, const char *to, int flags) noexcept
{
    const int result = Real<int (*)(int, const char *, int, const char *, int)>("linkat")(fromdir, from, todir, to,
                                                                                        flags);
    if (result == 0)
        AfterNewName(todir, to);
    return result;
}

int unlink(const char *path) noexcept
{
    const int result = Real<int (*)(const char *)>("unlink")(path);
    if (result == 0)
        AfterRemoval(AT_FDCWD, path);
    return result;
}

int unlinkat(int dirfd, const char *path, int flags) noexcept
{
    const int result = Real<int (*)(int, const char *, int)>("unlinkat")(dirfd, path, flags);
    if (result == 0)
        AfterRemoval(dirfd, path);
    return result;
}

} // extern "C"

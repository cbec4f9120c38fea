// Preloaded into the updater by its tests (LD_PRELOAD) to stop it at an exact point: right after
// the ZU_STOP_AT_COUNT-th time (1 unless given) that a rename or a link has put a file at the path
// ZU_STOP_AT, the process stops itself with SIGSTOP. The test sees it stopped, looks at the files
// and kills it. Nothing else changes.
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

void AfterNewName(int dirfd, const char *path)
{
    const char *watched = std::getenv("ZU_STOP_AT");
    if (!watched || !path)
        return;
    std::string absolute = path;
    if (path[0] != '/' && dirfd == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return;
        absolute = std::string(cwd) + "/" + path;
    }
    if (absolute != watched)
        return;
    const char *countText = std::getenv("ZU_STOP_AT_COUNT");
    const int wanted = countText ? std::atoi(countText) : 1;
    if (s_count.fetch_add(1) + 1 == wanted)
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

} // extern "C"

// The program that the updater's tests install and publish: started by the start-up commands, it
// appends its version to "seen.txt" and its process id to "served.pid" in its working directory,
// then waits up to a minute (the tests end it). Its version is the text after the last
// "ZU-SERVED-VERSION:" in its own file: the tests make each version by appending that line to
// this program. With ZU_SERVED_IGNORE_TERM set it ignores SIGTERM, so closing it takes the
// closer's grace period. Plain C++, so it runs from any folder.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string OwnVersion()
{
    std::ifstream self("/proc/self/exe", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    const std::string marker = "ZU-SERVED-VERSION:";
    const std::size_t at = bytes.rfind(marker);
    if (at == std::string::npos)
        return "none";
    std::string version;
    for (std::size_t i = at + marker.size(); i < bytes.size() && bytes[i] != '\n'; ++i)
        version += bytes[i];
    return version;
}

void Append(const char *file, const std::string &line)
{
    if (std::FILE *out = std::fopen(file, "a")) {
        std::fputs((line + "\n").c_str(), out);
        std::fclose(out);
    }
}

} // namespace

int main()
{
    if (std::getenv("ZU_SERVED_IGNORE_TERM"))
        std::signal(SIGTERM, SIG_IGN);
    Append("served.pid", std::to_string(getpid()));
    Append("seen.txt", OwnVersion());
    for (int i = 0; i < 600; ++i)
        usleep(100 * 1000);
    return 0;
}

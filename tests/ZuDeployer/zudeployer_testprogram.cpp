// A small program for the command tests, copied into install folders and run from there.
//   zudeployer_testprogram                 says "ready" and waits until it is ended
//   zudeployer_testprogram ignore-term     the same, but ignores SIGTERM
//   zudeployer_testprogram args FILE ...   writes each further argument to FILE, one a line
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "args") == 0) {
        std::FILE *out = std::fopen(argv[2], "w");
        if (!out)
            return 2;
        for (int i = 3; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
        return std::fclose(out) == 0 ? 0 : 2;
    }
    if (argc >= 2 && std::strcmp(argv[1], "ignore-term") == 0)
        std::signal(SIGTERM, SIG_IGN);
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        pause();
}

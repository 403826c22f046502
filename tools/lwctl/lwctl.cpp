// lwctl: a command-line tool over launchwick.dll, used as an installer uses the library.
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void usage(std::FILE *to)
{
    std::fputs("usage: lwctl COMMAND [ARGS...]\n\ncommands:\n", to);
    int width = 0;
    for (const lwctl::Command &c : lwctl::commands())
        width = std::max(width, static_cast<int>(std::strlen(c.synopsis)));
    for (const lwctl::Command &c : lwctl::commands())
        std::fprintf(to, "  %-*s  %s\n", width, c.synopsis, c.summary);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? lwctl::kExitUsage : lwctl::kExitOk;
    }
    for (const lwctl::Command &c : lwctl::commands()) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        const int nargs = argc - 2;
        if (nargs < c.min_args || nargs > c.max_args) {
            std::fprintf(stderr, "usage: lwctl %s\n", c.synopsis);
            return lwctl::kExitUsage;
        }
        return c.run(nargs, argv + 2);
    }
    std::fprintf(stderr, "lwctl: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return lwctl::kExitUsage;
}

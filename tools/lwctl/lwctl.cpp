// lwctl: a command-line tool over launchwick.dll, used as an installer uses the library.
#include "commands.h"
#include "os/core/lw_version.h"
#include "os/env/host/languages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(std::FILE *to)
{
    std::fputs("usage: lwctl COMMAND [ARGS...]\n"
               "       lwctl -h | --help | /?     this help\n"
               "       lwctl --version            the library's version\n\ncommands:\n",
               to);
    int width = 0;
    for (const lwctl::Command &c : lwctl::commands())
        width = std::max(width, static_cast<int>(std::strlen(c.synopsis)));
    for (const lwctl::Command &c : lwctl::commands())
        std::fprintf(to, "  %-*s  %s\n", width, c.synopsis, c.summary);
    // The language ids errtext's LANG takes, with their names in the WantedLanguage setting.
    std::fputs("\nlanguage ids (errtext LANG):\n", to);
    for (const osl::env::Language &l : osl::env::kLanguages)
        std::fprintf(to, "  %2d %s\n", l.id, l.setting_name);
    std::fprintf(to, "  %2d the system's language\n  %2d the wanted language (the default)\n",
                 OS_LANG_REQUEST_OS, OS_LANG_REQUEST_WANTED);
    std::fputs("\nExit codes: 0 done, 1 failed (the reason is printed), 2 wrong command line.\n", to);
}

bool is_help(const char *arg)
{
    return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0
        || std::strcmp(arg, "/?") == 0 || std::strcmp(arg, "help") == 0;
}

// "--x" and "-x" (x a letter) are options; "-5" is a number and "C:\x" a path.
bool looks_like_option(const char *arg)
{
    return arg[0] == '-' && (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])));
}

bool takes_option(const lwctl::Command &c, const char *arg)
{
    if (c.options == nullptr)
        return false;
    const std::string options = std::string(" ") + c.options + " ";
    return options.find(std::string(" ") + arg + " ") != std::string::npos;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        usage(stderr);
        return lwctl::kExitUsage;
    }
    if (is_help(argv[1])) {
        usage(stdout);
        return lwctl::kExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "version") == 0) {
        std::printf("lwctl %s (launchwick %s)\n", LAUNCHWICK_VERSION_STRING, LAUNCHWICK_VERSION_STRING);
        return lwctl::kExitOk;
    }
    for (const lwctl::Command &c : lwctl::commands()) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        int nargs = 0;
        for (int i = 2; i < argc; ++i) {
            if (is_help(argv[i]) && std::strcmp(argv[i], "help") != 0) {
                std::printf("usage: lwctl %s\n  %s\n", c.synopsis, c.summary);
                return lwctl::kExitOk;
            }
            if (looks_like_option(argv[i]) && !takes_option(c, argv[i])) {
                std::fprintf(stderr, "lwctl: unknown option '%s' for %s\nusage: lwctl %s\n",
                             argv[i], c.name, c.synopsis);
                return lwctl::kExitUsage;
            }
            if (!takes_option(c, argv[i]))
                ++nargs;
        }
        if (nargs < c.min_args || nargs > c.max_args) {
            std::fprintf(stderr, "lwctl: wrong number of arguments for %s\nusage: lwctl %s\n",
                         c.name, c.synopsis);
            return lwctl::kExitUsage;
        }
        return c.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "lwctl: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return lwctl::kExitUsage;
}

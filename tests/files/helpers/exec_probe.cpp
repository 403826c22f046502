// A console program the process tests start.
//   exec_probe write FILE         writes its working directory and its command line to FILE
//   exec_probe exit CODE MARKER   ends with os_exit_process(CODE)
//   exec_probe return CODE MARKER returns CODE from main
// MARKER is created by an atexit handler, so it shows whether the runtime's exit ran.
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_marker;

void write_marker()
{
    if (std::FILE *f = std::fopen(g_marker.c_str(), "w"))
        std::fclose(f);
}

// Written under a temporary name and renamed, so a reader never sees half a file.
int write_report(const char *path)
{
    char cwd[MAX_PATH] = "";
    ::GetCurrentDirectoryA(sizeof cwd, cwd);
    const std::string tmp = std::string(path) + ".tmp";
    std::FILE *f = std::fopen(tmp.c_str(), "w");
    if (f == nullptr)
        return 3;
    std::fprintf(f, "%s\n%s\n", cwd, ::GetCommandLineA());
    std::fclose(f);
    return ::MoveFileA(tmp.c_str(), path) ? 0 : 4;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return write_report(argv[2]);
    if (argc == 4 && (std::strcmp(argv[1], "exit") == 0 || std::strcmp(argv[1], "return") == 0)) {
        g_marker = argv[3];
        std::atexit(write_marker);
        const int code = std::atoi(argv[2]);
        if (argv[1][0] == 'e')
            os_exit_process(code);
        return code;
    }
    std::fprintf(stderr, "usage: exec_probe write FILE | exit CODE MARKER | return CODE MARKER\n");
    return 2;
}

// Strings files against the plain runtime: a 1,000-line file read with os_read_strings_file,
// and line by line with fgets into heap copies.
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

LW_BENCH("strings files: a 1,000-line file")
{
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof tmp, tmp);
    // The process id keeps concurrent runs from writing the same file.
    const std::string path = std::string(tmp) + "lw_bench_strings_" +
                             std::to_string(::GetCurrentProcessId()) + ".txt";
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::printf("  cannot write the strings file\n");
        return;
    }
    // A count line, then 1,000 strings: 1,001 lines of the file.
    std::fprintf(f, "1000\n");
    for (int i = 0; i < 1000; ++i)
        std::fprintf(f, "STRING_%04d=The text of string %d, long enough to be a real message\n", i, i);
    std::fclose(f);

    lwbench::row("os_read_strings_file", [&] {
        char **array = nullptr;
        int last = -1;
        // last starts at -1 and goes to the sink afterwards, so the call's output is kept.
        os_read_strings_file(&array, path.c_str(), 2 | 8, "=", &last);
        lwbench::keep(static_cast<unsigned long long>(last));
        os_free_strings_array(&array);
    }, "fgets + copies", [&] {
        std::FILE *in = std::fopen(path.c_str(), "r");
        std::vector<char *> strings;
        char line[512];
        while (std::fgets(line, sizeof line, in) != nullptr) {
            // The line ending is cut, so each copy holds only the text.
            line[std::strcspn(line, "\r\n")] = '\0';
            const char *eq = std::strstr(line, "=");
            // The text after the first "=", or the whole line when there is none, as on the count
            // line "1000".
            const char *text = eq != nullptr ? eq + 1 : line;
            char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
            std::strcpy(copy, text);
            strings.push_back(copy);
        }
        std::fclose(in);
        lwbench::keep(static_cast<unsigned long long>(strings.size()));
        // The copies are freed one by one, the same work os_free_strings_array does on the other
        // side.
        for (char *s : strings)
            std::free(s);
    }, 20);
    std::printf("  target: within 2x of fgets\n");
    std::remove(path.c_str());
}

// Message catalogs and formatting against the plain runtime: loading a 10,000-message
// catalog against reading the same file line by line, and formatting a catalog message
// with three parameters against snprintf producing the same text.
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kMessages = 10000;

// A catalog of kMessages messages in one range, in the temporary directory.
std::string write_catalog()
{
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof tmp, tmp);
    const std::string path = std::string(tmp) + "lw_bench_" +
                             std::to_string(::GetCurrentProcessId()) + ".msg";
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return std::string();
    // The version line matches the "6.0" that os_load_msgs is given below.
    std::fprintf(f, "// generated for the benchmark\n#VERS=6.0\n");
    for (int i = 1; i <= kMessages; ++i)
        std::fprintf(f, "MSG_%05d=Message %d: file %%1 copied to %%2 with %%_3_ld bytes\n", i, i);
    std::fclose(f);
    return path;
}

} // namespace

LW_BENCH("message catalogs: a 10,000-message file, and one message with three parameters")
{
    using lwbench::best_us;
    using lwbench::keep;
    using lwbench::row;
    const std::string path = write_catalog();
    if (path.empty()) {
        std::printf("  cannot write the catalog file\n");
        return;
    }

    // 5 calls per round, with best_us's default of 5 rounds; the load and the line-by-line read
    // are timed separately, not alternated.
    const double load_us = best_us([&] {
        msg_catalog *cat = nullptr;
        keep(static_cast<unsigned long long>(os_load_msgs(&cat, path.c_str(), "6.0", OS_LANG_ENGLISH)));
        os_free_msgs(&cat);
    }, 5);
    const double read_us = best_us([&] {
        std::FILE *f = std::fopen(path.c_str(), "rt");
        char line[512];
        unsigned long long bytes = 0;
        while (std::fgets(line, sizeof line, f) != nullptr)
            bytes += std::strlen(line);
        std::fclose(f);
        keep(bytes);
    }, 5);
    row("os_load_msgs + free", load_us, "fgets lines", read_us);

    msg_catalog *cat = nullptr;
    // The catalog is loaded once more, outside the timing, to serve the formatting rows; on
    // failure the file is still removed.
    if (os_load_msgs(&cat, path.c_str(), "6.0", OS_LANG_ENGLISH) != OS_RC_SUCCESS) {
        std::printf("  cannot load the catalog\n");
        std::remove(path.c_str());
        return;
    }
    const char *from = "C:\\data\\report.txt";
    const char *to = "D:\\backup\\reports";
    const long size = 1234567;
    std::string ours_text, theirs_text;
    const double format_us = best_us([&] {
        char *text = nullptr;
        // The text comparison below checks that message 4321 formats to the same "Message 4321:
        // ..." that snprintf builds.
        os_format_msg(cat, 4321, nullptr, 0, -1, &text, from, to, size);
        keep(text);
        // Only the first result is copied; later calls pay just the empty() test.
        if (ours_text.empty())
            ours_text = text;
        os_format_msg_free(&text);
    }, 20000);
    const double snprintf_us = best_us([&] {
        char text[256];
        std::snprintf(text, sizeof text, "Message %d: file %s copied to %s with %ld bytes", 4321,
                      from, to, size);
        keep(text[0]);
        if (theirs_text.empty())
            theirs_text = text;
    }, 20000);
    row("os_format_msg, 3 params", format_us, "snprintf", snprintf_us);
    // A mismatch is printed, but the timings are still shown above it.
    if (ours_text != theirs_text)
        std::printf("  texts differ: \"%s\" / \"%s\"\n", ours_text.c_str(), theirs_text.c_str());
    std::printf("  targets: loading within 3x of the plain read, formatting within 5x of snprintf\n");

    // The catalog is freed before its file is removed.
    os_free_msgs(&cat);
    std::remove(path.c_str());
}

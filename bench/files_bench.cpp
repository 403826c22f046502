// Whole files as escaped text against plain runtime reads and writes of the same 10 MB of
// random bytes, and command-line splitting against CommandLineToArgvW.
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Decimal: 10,000,000 bytes, not a multiple of 1,024.
constexpr std::size_t kFileBytes = 10 * 1000 * 1000;

std::string temp_name(const char *tag)
{
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof tmp, tmp);
    // The tag keeps the input and output files apart, and the process id keeps concurrent runs
    // apart.
    return std::string(tmp) + "lw_bench_" + std::to_string(::GetCurrentProcessId()) + tag;
}

bool write_random_file(const std::string &path, std::vector<char> *bytes)
{
    // The fixed seed writes the same bytes on every run; the bytes stay in *bytes so the fwrite
    // side writes the identical data.
    std::mt19937 gen(12345);
    bytes->resize(kFileBytes);
    for (char &b : *bytes)
        b = static_cast<char>(gen() & 0xFF);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
    // The close is checked as well, since a buffered write can fail only there; ok is computed
    // first, so the file is always closed.
    return std::fclose(f) == 0 && ok;
}

} // namespace

LW_BENCH("whole files: 10 MB of random bytes as escaped text, against fread and fwrite")
{
    using lwbench::keep;
    using lwbench::row;
    const std::string in = temp_name(".bin");
    const std::string out = temp_name(".out");
    std::vector<char> bytes;
    if (!write_random_file(in, &bytes)) {
        std::printf("  cannot write the input file\n");
        return;
    }
    // One call per round: each call moves the full 10 MB.
    row("File2String", [&] {
        char *text = File2String(in.c_str());
        keep(text);
        File2StringFree(text);
    }, "fopen+fread", [&] {
        std::FILE *f = std::fopen(in.c_str(), "rb");
        char *buf = static_cast<char *>(std::malloc(kFileBytes));
        // The count fread returns goes to the sink, so the read cannot be dropped.
        keep(static_cast<unsigned long long>(std::fread(buf, 1, kFileBytes, f)));
        std::free(buf);
        std::fclose(f);
    }, 1);

    // The text is made once, outside the timing, so the String2File rows measure only the write.
    char *text = File2String(in.c_str());
    if (text == nullptr) {
        std::printf("  File2String failed\n");
        return;
    }
    row("String2File", [&] {
        keep(static_cast<unsigned long long>(String2File(text, out.c_str())));
    }, "fopen+fwrite", [&] {
        std::FILE *f = std::fopen(out.c_str(), "wb");
        keep(static_cast<unsigned long long>(std::fwrite(bytes.data(), 1, bytes.size(), f)));
        std::fclose(f);
    }, 1);
    File2StringFree(text);
    ::DeleteFileA(in.c_str());
    ::DeleteFileA(out.c_str());
}

LW_BENCH("command lines: 200 arguments, against CommandLineToArgvW")
{
    using lwbench::keep;
    using lwbench::row;
    using ToArgvW = LPWSTR *(WINAPI *)(LPCWSTR, int *);
    // shell32 is loaded at run time, and CommandLineToArgvW is looked up by name; if either step
    // fails, the group ends.
    const HMODULE shell = ::LoadLibraryA("shell32.dll");
    const auto to_argv = shell != nullptr
                             ? osl::proc_cast<ToArgvW>(::GetProcAddress(shell, "CommandLineToArgvW"))
                             : nullptr;
    if (to_argv == nullptr) {
        std::printf("  no CommandLineToArgvW\n");
        return;
    }
    std::string line;
    // Every tenth argument is a quoted path with a space. For example, i = 0 gives "\"C:\\Program
    // Files\\dir 0\" " and i = 1 gives "--option1 ".
    for (int i = 0; i < 200; ++i)
        line += (i % 10 == 0) ? "\"C:\\Program Files\\dir " + std::to_string(i) + "\" "
                              : "--option" + std::to_string(i) + " ";
    // Widening byte by byte is exact because the line is pure ASCII; the system side gets a
    // program name in front, for 201 entries in all.
    const std::wstring wide_line = L"prog " + std::wstring(line.begin(), line.end());
    const auto system_split = [&] {
        int n = 0;
        LPWSTR *argv = to_argv(wide_line.c_str(), &n);
        keep(argv);
        ::LocalFree(argv);
    };
    row("os_convert_cmdline_to_argv", [&] {
        unsigned argc = 0;
        char **argv = nullptr;
        keep(static_cast<unsigned long long>(os_convert_cmdline_to_argv(line.c_str(), &argc, &argv)));
        // The free function takes the count as an int, so the unsigned count is converted first.
        int n = static_cast<int>(argc);
        os_free_cmdline_argc_argv(&n, &argv);
    }, "CommandLineToArgvW", system_split, 200);
    // The floor of any vector whose entries are freed one by one, as the layer's are.
    row("201 x malloc+free", [&] {
        // 201 blocks, one for each entry of the system's vector: the program name and the 200
        // arguments.
        char *copies[201];
        for (char *&c : copies)
            c = static_cast<char *>(std::malloc(12));
        for (char *c : copies)
            std::free(c);
        keep(copies[0]);
    }, "CommandLineToArgvW", system_split, 200);
    ::FreeLibrary(shell);
}

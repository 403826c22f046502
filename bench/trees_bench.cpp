// Directory trees against the system doing the same work on one tree of 1,000 files
// (20 MB, three levels): packing it into one archive against reading every file with
// fread and writing the bytes to one file with fwrite; unpacking against the reverse;
// copying it against a walk that calls CopyFileA per file. Target: each within 1.5x.
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTop = 10;            // directories at the first level
constexpr int kMid = 10;            // in each of them, directories at the second level
constexpr int kFiles = 10;          // in each of those, files: 1,000 in all
constexpr std::size_t kTotal = 20u * 1024 * 1024;
constexpr int kRounds = 10;         // best of: the disk and the machine's load vary a lot

// A scratch root below the temporary directory.
std::string scratch_root()
{
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof tmp, tmp);
    return std::string(tmp) + "lw_bench_trees_" + std::to_string(::GetCurrentProcessId());
}

bool make_tree(const std::string &root)
{
    if (!::CreateDirectoryA(root.c_str(), nullptr))
        return false;
    std::vector<char> data(2 * kTotal / (kTop * kMid * kFiles));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    int n = 0;
    for (int a = 0; a < kTop; ++a) {
        const std::string da = root + "\\dir" + std::to_string(a);
        ::CreateDirectoryA(da.c_str(), nullptr);
        for (int b = 0; b < kMid; ++b) {
            const std::string db = da + "\\sub" + std::to_string(b);
            ::CreateDirectoryA(db.c_str(), nullptr);
            for (int c = 0; c < kFiles; ++c, ++n) {
                // Sizes from 0 to twice the mean, 20 MB in all.
                const std::size_t size = data.size() * static_cast<std::size_t>(n % 101) / 100;
                std::FILE *f = std::fopen((db + "\\file" + std::to_string(c) + ".dat").c_str(), "wb");
                if (f == nullptr)
                    return false;
                std::fwrite(data.data(), 1, size, f);
                std::fclose(f);
            }
        }
    }
    return true;
}

// The system's walk: every entry of dir but "." and "..", with its attributes.
template <typename Fn>
void walk(const std::string &dir, Fn &&fn)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (std::strcmp(fd.cFileName, ".") != 0 && std::strcmp(fd.cFileName, "..") != 0)
            fn(fd.cFileName, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
}

// Every file's bytes appended to out with fread and fwrite.
void concat(const std::string &dir, std::FILE *out, std::vector<char> &buf)
{
    walk(dir, [&](const char *name, bool is_dir) {
        const std::string child = dir + "\\" + name;
        if (is_dir) {
            concat(child, out, buf);
            return;
        }
        std::FILE *in = std::fopen(child.c_str(), "rb");
        if (in == nullptr)
            return;
        for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;)
            std::fwrite(buf.data(), 1, n, out);
        std::fclose(in);
    });
}

// The reverse: the archive read with fread, each file written with fwrite, directories
// made as their names appear.
void split(const std::string &archive, const std::string &dir, std::vector<char> &buf)
{
    std::FILE *in = std::fopen(archive.c_str(), "rb");
    if (in == nullptr)
        return;
    char field[16] = "";
    std::fread(field, 1, 8, in);
    std::fseek(in, std::atol(field + 4) + 1, SEEK_CUR);
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::string made;
    char name[1024];
    while (std::fread(field, 1, 4, in) == 4) {
        field[4] = '\0';
        const std::size_t len = static_cast<std::size_t>(std::atoi(field));
        if (len == 0 || len >= sizeof name || std::fread(name, 1, len, in) != len || std::fread(field, 1, 8, in) != 8)
            break;
        name[len] = '\0';
        field[8] = '\0';
        std::size_t size = static_cast<std::size_t>(std::atol(field));
        const std::string path = dir + "\\" + name;
        const std::string parent = path.substr(0, path.rfind('\\'));
        if (parent != made) {
            const std::size_t mid = parent.rfind('\\');
            ::CreateDirectoryA(parent.substr(0, mid).c_str(), nullptr);
            ::CreateDirectoryA(parent.c_str(), nullptr);
            made = parent;
        }
        std::FILE *out = std::fopen(path.c_str(), "wb");
        while (size > 0) {
            const std::size_t n = std::fread(buf.data(), 1, size < buf.size() ? size : buf.size(), in);
            if (n == 0)
                break;
            if (out != nullptr)
                std::fwrite(buf.data(), 1, n, out);
            size -= n;
        }
        if (out != nullptr)
            std::fclose(out);
    }
    std::fclose(in);
}

// The tree copied with CreateDirectoryA and one CopyFileA per file.
void copy_files(const std::string &from, const std::string &to)
{
    ::CreateDirectoryA(to.c_str(), nullptr);
    walk(from, [&](const char *name, bool is_dir) {
        const std::string s = from + "\\" + name;
        const std::string t = to + "\\" + name;
        if (is_dir)
            copy_files(s, t);
        else
            ::CopyFileA(s.c_str(), t.c_str(), FALSE);
    });
}

double time_us(const std::function<void()> &fn)
{
    return lwbench::best_us(fn, 1, 1);
}

} // namespace

LW_BENCH("directory trees: 1,000 files of 20 MB in three levels")
{
    using lwbench::row;
    std::printf("  targets: each within 1.5x of the system doing the same work\n");
    const std::string root = scratch_root();
    const std::string tree = root + "\\tree";
    if (!::CreateDirectoryA(root.c_str(), nullptr) || !make_tree(tree)) {
        std::printf("  cannot make the tree in %s\n", root.c_str());
        return;
    }
    const std::string ours_arc = root + "\\ours.arc";
    const std::string theirs_arc = root + "\\theirs.bin";
    std::vector<char> buf(64 * 1024);

    const auto pack = lwbench::pair_us(
        [&] { lwbench::keep(static_cast<unsigned long long>(os_dir2file(tree.c_str(), ours_arc.c_str(), 0))); },
        [&] {
            std::FILE *out = std::fopen(theirs_arc.c_str(), "wb");
            concat(tree, out, buf);
            std::fclose(out);
        },
        1, kRounds);
    row("os_dir2file", pack.ours_us, "fread+fwrite", pack.theirs_us);

    const std::string ours_out = root + "\\ours_out";
    const std::string theirs_out = root + "\\theirs_out";
    const auto unpack = lwbench::pair_us(
        [&] { lwbench::keep(static_cast<unsigned long long>(os_file2dir(ours_arc.c_str(), ours_out.c_str()))); },
        [&] { split(ours_arc, theirs_out, buf); }, 1, kRounds);
    row("os_file2dir", unpack.ours_us, "fread+fwrite", unpack.theirs_us);

    // A copy needs a new target each time: time each round by hand, removing the copies
    // between rounds outside the clock. The side that runs right after the removal pays
    // for it (seen under Wine), so the two take turns going first.
    double ours_us = 1e300, theirs_us = 1e300;
    const std::string ours_copy = root + "\\ours_copy";
    const std::string theirs_copy = root + "\\theirs_copy";
    const auto ours = [&] { return time_us([&] { lwbench::keep(static_cast<unsigned long long>(os_copy_dir(tree.c_str(), ours_copy.c_str()))); }); };
    const auto theirs = [&] { return time_us([&] { copy_files(tree, theirs_copy); }); };
    for (int r = 0; r < kRounds; ++r) {
        double a, b;
        if (r % 2 == 0) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        ours_us = a < ours_us ? a : ours_us;
        theirs_us = b < theirs_us ? b : theirs_us;
        os_remove_minus_r(ours_copy.c_str(), 1, 0);
        os_remove_minus_r(theirs_copy.c_str(), 1, 0);
    }
    row("os_copy_dir", ours_us, "CopyFileA", theirs_us);

    os_remove_minus_r(root.c_str(), 1, 0);
}

// Directory enumeration against the system's search: every directory of a 1,000-file tree
// of three levels read with os_readdir, and with FindFirstFileA / FindNextFileA.
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// 10 directories of 10 subdirectories of 10 files; the directories in *dirs. "" when the
// tree cannot be made.
std::string make_tree(std::vector<std::string> *dirs)
{
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof tmp, tmp);
    // The process id in the name keeps two runs at once from sharing a tree.
    const std::string root = std::string(tmp) + "lw_bench_tree_" + std::to_string(::GetCurrentProcessId());
    // Fails when the directory already exists, so a leftover tree is never reused; the empty
    // result makes the group print a message and stop.
    if (!::CreateDirectoryA(root.c_str(), nullptr))
        return std::string();
    // The root itself is enumerated too: 1 root, 10 "dir" and 100 "sub" directories make the 111
    // of the title.
    dirs->push_back(root);
    for (int a = 0; a < 10; ++a) {
        const std::string da = root + "\\dir" + std::to_string(a);
        ::CreateDirectoryA(da.c_str(), nullptr);
        dirs->push_back(da);
        for (int b = 0; b < 10; ++b) {
            const std::string db = da + "\\sub" + std::to_string(b);
            ::CreateDirectoryA(db.c_str(), nullptr);
            dirs->push_back(db);
            for (int c = 0; c < 10; ++c) {
                // Only the 100 leaf directories get files, 10 empty ones each, so the tree holds
                // 1,000 files.
                const std::string f = db + "\\file" + std::to_string(c) + ".dat";
                if (std::FILE *fp = std::fopen(f.c_str(), "wb"))
                    std::fclose(fp);
            }
        }
    }
    return root;
}

} // namespace

LW_BENCH("directory enumeration: the 111 directories of a 1,000-file tree")
{
    std::vector<std::string> dirs;
    const std::string root = make_tree(&dirs);
    if (root.empty()) {
        std::printf("  cannot make the tree\n");
        return;
    }
    // Each lambda zeroes its own count first because it runs many times; only the last run's count
    // is left for the comparison below.
    unsigned long long ours_count = 0, theirs_count = 0;
    lwbench::row("os_opendir/os_readdir", [&] {
        ours_count = 0;
        for (const std::string &d : dirs) {
            os_dir *h = os_opendir(d.c_str(), nullptr);
            while (os_readdir(h) != nullptr)
                ++ours_count;
            os_closedir(h);
        }
    }, "FindNextFileA", [&] {
        theirs_count = 0;
        for (const std::string &d : dirs) {
            WIN32_FIND_DATAA data;
            // FindFirstFileA already returns the first entry in data, so the do-while counts it
            // before asking FindNextFileA for more.
            const HANDLE h = ::FindFirstFileA((d + "\\*.*").c_str(), &data);
            if (h == INVALID_HANDLE_VALUE)
                continue;
            do
                ++theirs_count;
            while (::FindNextFileA(h, &data));
            ::FindClose(h);
        }
    }, 5);
    // A mismatch means the two enumerations saw a different number of entries in the same
    // directories.
    if (ours_count != theirs_count)
        std::printf("  entries differ: %llu / %llu\n", ours_count, theirs_count);
    std::printf("  target: within 1.5x of the system's search\n");
    // The error_code overload keeps a failed removal from throwing out of the group.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// A unique temporary directory for one test, removed with everything in it afterwards,
// whatever the test did. Names inside may be double-byte: removal walks with wide names.
#pragma once

#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace lwtest {

// Wine stores file names through the host's Unix locale: without a UTF-8 one, a name with
// double-byte characters cannot be created at all.
constexpr const char *kNoDbcsNames =
    "the host's Unix locale cannot hold double-byte file names (Wine maps names through it)";

// A name below dir that nothing there has yet: "<prefix>-<pid>-<n><suffix>" with the first
// free n. Wine reuses process ids, so a name made of the id alone may be a leftover of an
// earlier run that crashed.
inline std::string free_name(const std::string &dir, const std::string &prefix,
                             const std::string &suffix = "")
{
    for (unsigned n = 1;; ++n) {
        const std::string name = prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-"
            + std::to_string(n) + suffix;
        if (::GetFileAttributesA((dir + "\\" + name).c_str()) == INVALID_FILE_ATTRIBUTES)
            return name;
    }
}

// Removes a directory with everything in it, read-only entries too; false when anything
// is left (a file held open). Never the tree functions under test.
inline bool remove_tree(const std::string &path)
{
    std::error_code ec;
    const std::filesystem::path root(path);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(root, ec);
    return ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

class TempDir {
public:
    // "<temp>\\<prefix>-<pid>-<n>", made by this object: a name that already exists (another
    // test's, another program's, or a leftover of a crashed run) is skipped, not shared.
    // Made in parent instead of the temporary directory when one is given.
    explicit TempDir(const std::string &prefix = "lw", const std::string &parent = "")
    {
        static std::atomic<unsigned> counter{0};
        char base[MAX_PATH];
        const DWORD n = ::GetTempPathA(MAX_PATH, base);
        if (parent.empty() && (n == 0 || n >= MAX_PATH))
            return;
        const std::string stem = (parent.empty() ? std::string(base) : parent + "\\") + prefix.substr(0, 40) + "-"
            + std::to_string(::GetCurrentProcessId()) + "-";
        // CreateDirectoryA is the claim: of two programs trying one name, one gets it.
        for (int tries = 0; tries < 10000; ++tries) {
            path_ = stem + std::to_string(++counter);
            if (::CreateDirectoryA(path_.c_str(), nullptr)) {
                ok_ = true;
                return;
            }
            if (::GetLastError() != ERROR_ALREADY_EXISTS)
                return;
        }
    }
    ~TempDir()
    {
        if (ok_)                            // else the name may be someone else's
            remove_tree(path_);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    bool ok() const { return ok_; }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "\\" + name; }

    // Creates a file (with content) or a directory below the temporary directory.
    std::string file(const std::string &name, const std::string &content = "x") const
    {
        const std::string p = *this / name;
        if (std::FILE *f = std::fopen(p.c_str(), "wb")) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        } else {
            ADD_FAILURE() << "cannot create " << p;
        }
        return p;
    }
    std::string dir(const std::string &name) const
    {
        const std::string p = *this / name;
        if (!::CreateDirectoryA(p.c_str(), nullptr))
            ADD_FAILURE() << "cannot create " << p << ": " << ::GetLastError();
        return p;
    }

    // Writes content to a file anywhere; false when it cannot be created or written whole.
    static bool write(const std::string &path, const std::string &content = "x")
    {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            return false;
        const bool whole = std::fwrite(content.data(), 1, content.size(), f) == content.size();
        return std::fclose(f) == 0 && whole;
    }

    // A whole file's bytes, by its multibyte name; "" when it cannot be opened.
    static std::string read(const std::string &path)
    {
        std::string content;
        if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                content.append(buf, n);
            std::fclose(f);
        }
        return content;
    }

    // The same, answering "" when the file system refuses the name.
    std::string try_file(const std::string &name) const
    {
        const std::string p = *this / name;
        std::FILE *f = std::fopen(p.c_str(), "wb");
        if (f == nullptr)
            return "";
        std::fclose(f);
        return p;
    }
    std::string try_dir(const std::string &name) const
    {
        const std::string p = *this / name;
        return ::CreateDirectoryA(p.c_str(), nullptr) ? p : "";
    }

private:
    std::string path_;
    bool ok_ = false;
};

} // namespace lwtest

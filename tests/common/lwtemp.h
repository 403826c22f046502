// A unique temporary directory for one test, removed with everything in it afterwards,
// whatever the test did. Names inside may be double-byte: removal walks with wide names.
#pragma once

#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace lwtest {

// Wine stores file names through the host's Unix locale: without a UTF-8 one, a name with
// double-byte characters cannot be created at all.
constexpr const char *kNoDbcsNames =
    "the host's Unix locale cannot hold double-byte file names (Wine maps names through it)";

class TempDir {
public:
    // "<temp>\\<prefix>-<pid>-<n>": unique across programs, runs and tests.
    explicit TempDir(const std::string &prefix = "lw")
    {
        static unsigned counter = 0;
        char base[MAX_PATH];
        ::GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH + 64];
        std::snprintf(name, sizeof name, "%s%.40s-%lu-%u", base, prefix.c_str(),
                      ::GetCurrentProcessId(), ++counter);
        path_ = name;
        ok_ = ::CreateDirectoryA(path_.c_str(), nullptr) != 0;
    }
    ~TempDir()
    {
        // Read-only entries would refuse deletion: clear the attribute first.
        std::error_code ec;
        const std::filesystem::path root(path_);
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        ::SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(root, ec);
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

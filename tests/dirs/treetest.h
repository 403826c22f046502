// Helpers for the tree and archive tests: sample trees, and reading a tree back with the
// system's own calls (never the functions under test).
#pragma once

#include "os/core/win32.h"

#include "lwtemp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace treetest {

// A double-byte character whose trail byte is 0x5C ('\') in the system's code page, or ""
// when the code page has none (single-byte systems, Korean).
inline std::string trail_5c_char()
{
    switch (::GetACP()) {
    case 932: return "\x95\x5C";   // Japanese
    case 936: return "\x81\x5C";   // simplified Chinese (GBK)
    case 950: return "\xA5\x5C";   // traditional Chinese (Big5)
    default: return "";
    }
}

inline std::string read_file(const std::string &path) { return lwtest::TempDir::read(path); }

// Every file below root by its relative name, with its contents; directories appear as
// "name\" with no contents, so empty ones count too.
inline void list_tree(const std::string &root, const std::string &rel, std::map<std::string, std::string> *out)
{
    WIN32_FIND_DATAA fd;
    const std::string dir = rel.empty() ? root : root + "\\" + rel;
    HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string r = rel.empty() ? name : rel + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*out)[r + "\\"] = "";
            list_tree(root, r, out);
        } else {
            (*out)[r] = read_file(root + "\\" + r);
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
}

inline std::map<std::string, std::string> tree(const std::string &root)
{
    std::map<std::string, std::string> out;
    list_tree(root, "", &out);
    return out;
}

inline bool exists(const std::string &path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A small tree below root (which must exist): files with and without contents, two levels
// of directories, and on double-byte systems names whose trail byte is '\'.
inline void make_sample(const std::string &root)
{
    ASSERT_TRUE(lwtest::TempDir::write(root + "\\a.txt", "hello"));
    ASSERT_TRUE(lwtest::TempDir::write(root + "\\empty", ""));
    ASSERT_TRUE(::CreateDirectoryA((root + "\\sub").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((root + "\\sub\\deep").c_str(), nullptr));
    ASSERT_TRUE(lwtest::TempDir::write(root + "\\sub\\b.bin", std::string("\0\x01\x5C\xFF", 4)));
    ASSERT_TRUE(lwtest::TempDir::write(root + "\\sub\\deep\\c.txt", "deep"));
    const std::string t = trail_5c_char();
    if (t.empty())
        return;
    ASSERT_TRUE(::CreateDirectoryA((root + "\\" + t).c_str(), nullptr)) << lwtest::kNoDbcsNames;
    ASSERT_TRUE(lwtest::TempDir::write(root + "\\" + t + "\\" + t, "dbcs"));
    ASSERT_TRUE(lwtest::TempDir::write(root + "\\sub\\x" + t, ""));
}

} // namespace treetest

// Strings files and the directory archive reader against their invariants: status codes
// from the family's list, results that hold together, nothing written outside the target
// directory; plain strings files of short lines also against their lines.
#include "fuzz.h"
#include "lwtemp.h"

#include <filesystem>
#include <set>

namespace {

// Seeds are whole files that fuzz::run replays and then mutates; the tokens (line endings, the
// separator, counts, double-byte pairs) are spliced into them as whole units.
const fuzz::Grammar kStringsFiles{
    {"one\n\ntwo\r\nthree", "2\na\nb\nc\n", "1\n", "", "x - y\nz\n", "k#~Sep@#first#~Sep@#second\n",
     "k#~Sep@#only\n", "\n\n\n", "0\n", "-1\na\n"},
    {"\n", "\r\n", "#~Sep@#", "- ", "  ", "\t", "9", "1024", "\x82\xA0", "\x95\x5C"},
};

// Lines as the text-mode reader gives them, trailing CR and LF removed, empty ones skipped.
std::vector<std::string> plain_lines(const std::string &file)
{
    std::vector<std::string> out;
    std::string cur;
    std::string data;
    for (size_t i = 0; i < file.size(); ++i)
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
            data += file[i];
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        // A last line with no LF still counts.
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Empty lines are skipped, so "\n\n\n" gives no lines at all.
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// Callers set the outputs to the sentinels 1 and 77 beforehand. On failure the array must be reset
// to null and last to -1. On success the array must end with a null entry, no string may hold an
// LF, last must be the index of the final string, and the strings together can hold no more bytes
// than the file.
void check_array(int32_t rc, char **array, int last, size_t file_size)
{
    if (rc != OS_RC_SUCCESS) {
        ASSERT_EQ(array, nullptr);
        ASSERT_EQ(last, -1);
        return;
    }
    ASSERT_NE(array, nullptr);
    size_t bytes = 0;
    int n = 0;
    for (; array[n] != nullptr; ++n) {
        ASSERT_EQ(std::strchr(array[n], '\n'), nullptr);
        bytes += std::strlen(array[n]);
    }
    ASSERT_EQ(last, n - 1);
    ASSERT_LE(bytes, file_size);
}

TEST(Fuzz, StringsFiles)
{
    lwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "strings.txt";
    // The fixed seed makes the choice of flags repeat from run to run, so a saved failure can be
    // replayed.
    fuzz::Rng rng(19);
    const std::set<int32_t> codes{OS_RC_SUCCESS, OS_RC_UNEXPECTED_EOF, OS_RC_NO_MEMORY_ARRAY,
                                  OS_RC_WRONG_STRING_COUNT, OS_RC_CORRUPT_FILE};
    fuzz::run("strings_file", kStringsFiles, 800, [&](const std::string &input) {
        ASSERT_TRUE(lwtest::TempDir::write(path, input));
        const unsigned flags = rng.pick(std::vector<unsigned>{0, 2, 8, 10});
        char **array = reinterpret_cast<char **>(1);
        int last = 77;
        const int32_t rc = os_read_strings_file(&array, path.c_str(), flags, "", &last);
        ASSERT_TRUE(codes.count(rc)) << std::hex << rc;
        check_array(rc, array, last, input.size());
        // Plain files of short clean lines: exactly their non-empty lines.
        const bool clean = input.find_first_of(std::string("\0\x1A", 2)) == std::string::npos;
        // Only flags 0 are compared with the line model; other flags are checked by check_array
        // alone.
        if (flags == 0 && clean) {
            const std::vector<std::string> want = plain_lines(input);
            bool short_lines = true;
            for (const std::string &l : want)
                short_lines = short_lines && l.size() < 500;
            if (short_lines) {
                // With 1024 or more non-empty lines the reader must report WRONG_STRING_COUNT;
                // 1023 lines must still succeed.
                ASSERT_EQ(rc, want.size() >= 1024 ? OS_RC_WRONG_STRING_COUNT : OS_RC_SUCCESS);
                for (size_t i = 0; rc == OS_RC_SUCCESS && i < want.size(); ++i)
                    ASSERT_EQ(std::string(array[i]), want[i]) << "string " << i;
            }
        }
        os_free_strings_array(&array);

        for (int lang : {1, 3}) {
            char **ml = reinterpret_cast<char **>(1);
            int ml_last = 77;
            // Only bit 2 of the chosen flags is passed to the multi-language reader.
            const int32_t mrc = os_read_multi_lang_strings_file(&ml, path.c_str(), flags & 2, lang, &ml_last);
            ASSERT_TRUE(codes.count(mrc)) << std::hex << mrc;
            check_array(mrc, ml, ml_last, input.size());
            os_free_strings_array(&ml);
        }
    });
}

// Names of every entry below root, relative to it.
std::set<std::string> listing(const std::filesystem::path &root)
{
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        names.insert(std::filesystem::relative(it->path(), root, ec).string());
    return names;
}

// A four-digit zero-padded decimal, so 5 becomes "0005". Values of 10000 or more take more digits.
std::string header(size_t n) { char b[16]; std::snprintf(b, sizeof b, "%04u", static_cast<unsigned>(n)); return b; }
std::string size8(size_t n) { char b[16]; std::snprintf(b, sizeof b, "%08u", static_cast<unsigned>(n)); return b; }

// An entry is laid out as name length, name, data size, data: entry("a.txt", "hello") gives
// "0005a.txt00000005hello".
std::string entry(const std::string &name, const std::string &data)
{
    return header(name.size()) + name + size8(data.size()) + data;
}

TEST(Fuzz, ArchiveReader)
{
    lwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::filesystem::path base(dir.path());
    const std::string archive = dir / "in.arc";
    // Deep enough that a name climbing out with ".." lands in base, where it shows.
    const std::filesystem::path target = base / "t" / "inner" / "a" / "b" / "c";
    const std::string src = "C:\\src\\";
    // "1000", then the source length and the source: src has 7 characters, so head is "1000"
    // "0007" followed by src.
    const std::string head = "1000" + header(src.size()) + src;
    const fuzz::Grammar g{
        {head + entry("a.txt", "hello") + entry("sub\\b.bin", std::string("\0\1\2", 3)),
         head + entry("..\\escape.txt", "x"), head + entry("C:\\abs.txt", "x"), head + entry("con", "x"),
         head + entry("d\\.\\e", "x"), head + entry("short", "12"), head, "1000", ""},
        {"0005", "0000", "00000001", "99999999", "..", "\\", "/", ":", ".", "sub\\", "\x95\x5C"},
    };
    const std::set<int32_t> codes{OS_RC_SUCCESS, OS_RC_UNEXPECTED_EOF, OS_RC_PATH_TOO_LONG,
                                  OS_RC_DISK_FULL, OS_RC_BAD_DIR_NAME, OS_RC_CANNOT_CREATE_INSTALL_DIR,
                                  OS_RC_DIR_NOT_WRITABLE, OS_RC_NOT_DIR, OS_RC_CANNOT_OPEN};
    fuzz::run("archive", g, 300, [&](const std::string &input) {
        std::error_code ec;
        // Each input starts from a fresh tree, so files left by an earlier input cannot pass or
        // fail this one.
        std::filesystem::remove_all(base / "t", ec);
        std::filesystem::create_directories(target, ec);
        ASSERT_TRUE(lwtest::TempDir::write(archive, input));
        const int32_t rc = os_file2dir(archive.c_str(), target.string().c_str());
        // Windows codes of a file that cannot be opened are allowed too.
        ASSERT_TRUE(codes.count(rc) || !os_rc_is_layer_code(rc)) << std::hex << rc;
        // Nothing outside the target: the base holds the archive and t\inner only.
        const std::set<std::string> outside = listing(base);
        for (const std::string &n : outside)
            ASSERT_TRUE(n == "in.arc" || n == "t" || n.rfind("t\\inner", 0) == 0) << "written outside: " << n;
        const std::set<std::string> above = listing(base / "t" / "inner");
        for (const std::string &n : above)
            ASSERT_TRUE(n == "a" || n == "a\\b" || n.rfind("a\\b\\c", 0) == 0) << "written outside: " << n;
        // A name given as an absolute path must not reach the drive root.
        ASSERT_FALSE(std::filesystem::exists("C:\\abs.txt", ec));
    });
    std::error_code ec;
    // The tree is removed at the end so that only the archive is left behind.
    std::filesystem::remove_all(base / "t", ec);
}

} // namespace

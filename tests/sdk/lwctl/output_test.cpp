// What lwctl writes to a pipe or a file: UTF-8 without a byte order mark, CRLF line ends.
#include "output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileBytes, Utf8WithCrLfAndBrokenPairsShown)
{
    const struct {
        const char *name;
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {"Empty", L"", ""},
        {"LineEnds", L"a\nb\n", "a\r\nb\r\n"},
        {"Japanese", L"C:\\\x88FD\x54C1\\bin", "C:\\\xE8\xA3\xBD\xE5\x93\x81\\bin"},
        {"Hangul", L"\xD55C\xAD6D", "\xED\x95\x9C\xEA\xB5\xAD"},
        {"PairBeyondTheBmp", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        // A broken pair costs one character, never the line.
        {"LoneHigh", std::wstring(L"a\xD83D") + L"b\n", "a\xEF\xBF\xBD" "b\r\n"},
        {"LoneLow", L"\xDE00x", "\xEF\xBF\xBDx"},
        {"HighAtTheEnd", L"x\xD83D", "x\xEF\xBF\xBD"},
        {"TwoHighs", L"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lwctl::file_bytes(c.text), c.bytes);
    }
}

} // namespace

#include "os/core/os_layer.h"
#include "os/str/mbcs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Character starts found the slow, obviously right way: a walk from the start.
std::vector<bool> starts_by_walk(const std::string &s)
{
    std::vector<bool> start(s.size() + 1, false);
    for (std::size_t i = 0; i <= s.size();) {
        start[i] = true;
        if (i == s.size())
            break;
        i += osl::str::mbs_len_raw(s.c_str() + i);
    }
    return start;
}

// Random text over the bytes that make trouble: lead bytes that are also trail bytes, trail
// bytes equal to '\\' and '|', ASCII.
std::string random_text(unsigned &seed, std::size_t len)
{
    static const char kBytes[] = {'a', '\\', '|', 'x', '\x81', '\x95', '\x5C', '\xE0', '\xA0', '\x40', '\xB0', '\xFC'};
    std::string s;
    for (std::size_t i = 0; i < len; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += kBytes[(seed >> 16) % sizeof kBytes];
    }
    return s;
}

// Each supported double-byte code page in turn (its lead bytes come from the locale; the DBCS
// flag from the system), and the user's default locale.
class MbsWalk : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (os_setlocale(LC_ALL, GetParam()) == nullptr)
            GTEST_SKIP() << "locale " << GetParam() << " not available";
        if (*GetParam() != '\0') {
            ASSERT_TRUE(osl::str::g_chars.has_leads) << "the code page's lead bytes are in force";
        }
    }
    void TearDown() override { os_setlocale(LC_ALL, ""); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(CodePages, MbsWalk, testing::Values("", ".932", ".936", ".949", ".950"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             const char *cp = info.param;
                             return *cp == '\0' ? std::string("Default") : std::string("Cp") + (cp + 1);
                         });

// The shortcut that checks search candidates agrees with a walk from the start, from any
// known character start.
TEST_P(MbsWalk, CharStartShortcutAgreesWithWalk)
{
    unsigned seed = 42;
    for (int round = 0; round < 300; ++round) {
        const std::string s = random_text(seed, 1 + round % 40);
        const std::vector<bool> start = starts_by_walk(s);
        for (std::size_t from = 0; from < s.size(); ++from) {
            if (!start[from])
                continue;
            for (std::size_t pos = from; pos < s.size(); ++pos)
                ASSERT_EQ(osl::str::is_mbs_char_start(s.c_str() + from, s.c_str() + pos), start[pos])
                    << "round " << round << " from " << from << " pos " << pos;
        }
    }
}

// os_strchr, os_strrchr and os_strstr against searches over the walked character starts.
TEST_P(MbsWalk, SearchesAgreeWithWalk)
{
    unsigned seed = 7;
    const char *const kNeedles[] = {"\\", "|", "a\\", "\\a", "\x95\x5C", "\x5C\x5C", "x"};
    for (int round = 0; round < 500; ++round) {
        const std::string s = random_text(seed, 1 + round % 60);
        const std::vector<bool> start = starts_by_walk(s);
        // The walk ends early at a lead byte before the terminator.
        const bool lone_lead_at_end = osl::str::dbcs_on() && !s.empty()
            && start[s.size() - 1] && osl::str::is_locale_lead(static_cast<unsigned char>(s.back()));
        for (const char *needle : kNeedles) {
            long expected_first = -1;
            long expected_last = -1;
            const std::size_t n = std::strlen(needle);
            for (std::size_t i = 0; i + n <= s.size(); ++i) {
                const bool at_start = !osl::str::dbcs_on() || start[i];
                if (!at_start || s.compare(i, n, needle) != 0)
                    continue;
                if (lone_lead_at_end && i == s.size() - 1)
                    continue;
                if (expected_first < 0)
                    expected_first = static_cast<long>(i);
                expected_last = static_cast<long>(i);
            }
            SCOPED_TRACE(testing::Message() << "round " << round << " needle " << needle);
            const char *hit = os_strstr(s.c_str(), needle);
            EXPECT_EQ(hit ? hit - s.c_str() : -1, expected_first);
            if (n == 1) {
                const char *first = os_strchr(s.c_str(), needle[0]);
                const char *last = os_strrchr(s.c_str(), needle[0]);
                EXPECT_EQ(first ? first - s.c_str() : -1, expected_first);
                EXPECT_EQ(last ? last - s.c_str() : -1, expected_last);
            }
        }
    }
}

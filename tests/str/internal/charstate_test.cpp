#include "os/core/os_layer.h"
#include "os/str/mbcs.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Sets chosen system facts for one test and puts the real ones back afterwards.
class SystemFactsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
    void TearDown() override { osl::str::apply_system_facts(osl::str::read_system_facts()); }
};

} // namespace

TEST_F(SystemFactsTest, CharsetTypeFromLanguageAndMetric)
{
    struct Case {
        const char *name;
        osl::str::SystemFacts facts;
        int type;
        int encoding;
    };
    static const Case kCases[] = {
        {"EnglishSingleByte", {OS_LANG_ENGLISH, 0}, 0, 0},
        {"EnglishWithDbcs", {OS_LANG_ENGLISH, 1}, 0, 1},
        {"GermanSingleByte", {OS_LANG_GERMAN, 0}, 1, 0},
        {"Japanese", {OS_LANG_JAPANESE, 1}, 2, 1},
        {"KoreanMetricNotOne", {OS_LANG_KOREAN, 7}, 2, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        osl::str::apply_system_facts(c.facts);
        EXPECT_EQ(osl::str::charset_type(), c.type);
        EXPECT_EQ(os_is_dbcs_on(), c.facts.dbcs) << "stored as returned";
        EXPECT_EQ(os_get_encoding_method(), c.encoding);
        EXPECT_EQ(osl::str::dbcs_on(), c.facts.dbcs != 0);
    }
}

// English with double-byte support: the DBCS-switched primitives take their multibyte path.
TEST_F(SystemFactsTest, EnglishWithDbcsUsesMultibytePrimitives)
{
    osl::str::apply_system_facts({OS_LANG_ENGLISH, 1});
    int kind = 0;
    EXPECT_EQ(os_mblen_set_cs_type("", 1, &kind), 0);
    EXPECT_EQ(kind, OS_CS_KIND_MULTI);
    EXPECT_EQ(osl::str::charset_type(), 0);
}

// os_stricmp follows the character-set type: on an English system with double-byte support
// it folds with the table (a byte difference) while os_strnicmp, on the DBCS flag, answers
// with a character compare (-1 or 1).
TEST_F(SystemFactsTest, StricmpSwitchesOnCharsetType)
{
    osl::str::apply_system_facts({OS_LANG_ENGLISH, 1});
    EXPECT_EQ(os_stricmp("a", "C"), 'a' - 'c');
    EXPECT_EQ(os_strnicmp("a", "C", 5, 0), -1);
    osl::str::apply_system_facts({OS_LANG_JAPANESE, 1});
    EXPECT_EQ(os_stricmp("a", "C"), -1);
    osl::str::apply_system_facts({OS_LANG_GERMAN, 0});
    EXPECT_EQ(os_stricmp("a", "C"), 'a' - 'c');
    EXPECT_EQ(os_strnicmp("a", "C", 5, 0), 'a' - 'c');
}

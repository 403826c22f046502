#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/env/sys/oslang.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    uint16_t langid;
    int lang;
};

// Each system language the layer has messages for, by its Windows identifier. Only these
// exact identifiers count: another country's form of a listed language, and every other
// language, fall back to English.
const Case kCases[] = {
    {"ChineseTaiwan", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), OS_LANG_TRAD_CHINESE},
    {"ChineseHongKong", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), OS_LANG_TRAD_CHINESE},
    {"ChinesePrc", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), OS_LANG_SIMP_CHINESE},
    {"ChineseSingapore", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), OS_LANG_SIMP_CHINESE},
    {"GermanGermany", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), OS_LANG_GERMAN},
    {"GermanSwiss", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS), OS_LANG_GERMAN},
    {"GermanAustrian", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN), OS_LANG_GERMAN},
    {"FrenchFrance", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), OS_LANG_FRENCH},
    {"FrenchBelgian", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_BELGIAN), OS_LANG_FRENCH},
    {"FrenchCanadian", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN), OS_LANG_FRENCH},
    {"FrenchSwiss", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_SWISS), OS_LANG_FRENCH},
    {"ItalianItaly", MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), OS_LANG_ITALIAN},
    {"Japanese", MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), OS_LANG_JAPANESE},
    {"Korean", MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), OS_LANG_KOREAN},
    {"PortugueseBrazil", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), OS_LANG_BRAZ_PORTUGUESE},
    {"SpanishTraditional", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH), OS_LANG_SPANISH},
    {"SpanishMexico", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MEXICAN), OS_LANG_SPANISH},
    {"SpanishModern", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), OS_LANG_SPANISH},
    {"SpanishArgentina", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_ARGENTINA), OS_LANG_SPANISH},
    // English in any form.
    {"EnglishUs", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), OS_LANG_ENGLISH},
    {"EnglishUk", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), OS_LANG_ENGLISH},
    // A listed primary language in a country not listed: a match on the primary language
    // alone would give that language instead.
    {"PortuguesePortugal", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE), OS_LANG_ENGLISH},
    {"ItalianSwiss", MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN_SWISS), OS_LANG_ENGLISH},
    {"SpanishGuatemala", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_GUATEMALA), OS_LANG_ENGLISH},
    {"ChineseMacau", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), OS_LANG_ENGLISH},
    // Languages without messages, and values that are no language at all.
    {"Russian", MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), OS_LANG_ENGLISH},
    {"Neutral", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), OS_LANG_ENGLISH},
    {"AllBitsSet", 0xFFFF, OS_LANG_ENGLISH},
};

class OsLangMap : public testing::TestWithParam<Case> {};

TEST_P(OsLangMap, GivesTheLayersLanguage)
{
    EXPECT_EQ(osl::env::lang_from_langid(GetParam().langid), GetParam().lang);
}

INSTANTIATE_TEST_SUITE_P(SystemLanguages, OsLangMap, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace

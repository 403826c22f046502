#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

// The prefix's locale decides the system language: English, Japanese or Korean.
TEST(OsLang, FollowsSystemDefaultLanguage)
{
    const int expected = [] {
        switch (::GetSystemDefaultLangID()) {
        case 0x0411: return OS_LANG_JAPANESE;
        case 0x0412: return OS_LANG_KOREAN;
        case 0x0804: return OS_LANG_SIMP_CHINESE;
        case 0x0404: return OS_LANG_TRAD_CHINESE;
        default: return OS_LANG_ENGLISH;
        }
    }();
    EXPECT_EQ(os_get_os_lang(), expected) << "langid 0x" << std::hex << ::GetSystemDefaultLangID();
    // The prefixes' locales: ja_JP gives 932 and Japanese, ko_KR 949 and Korean.
    const int by_code_page = ::GetACP() == 932 ? OS_LANG_JAPANESE
                           : ::GetACP() == 949 ? OS_LANG_KOREAN
                           : ::GetACP() == 1252 ? OS_LANG_ENGLISH : 0;
    if (by_code_page != 0) {
        EXPECT_EQ(os_get_os_lang(), by_code_page);
    }
}

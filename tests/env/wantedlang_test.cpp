#include "os/core/os_layer.h"

#include <gtest/gtest.h>

namespace {

// The registry setting is read once per process and covered by the internal tests; here the
// override and its refusals.
TEST(WantedLang, SetAcceptsMessageLanguagesOnly)
{
    EXPECT_EQ(os_set_wanted_lang(OS_LANG_SPANISH), 1);
    EXPECT_EQ(os_get_wanted_lang("vhrun.ini"), OS_LANG_SPANISH);
    for (int refused : {OS_LANG_REQUEST_OS, OS_LANG_REQUEST_WANTED, 0, -1, 13}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(os_set_wanted_lang(refused), 0);
        EXPECT_EQ(os_get_wanted_lang(nullptr), OS_LANG_SPANISH);
    }
    EXPECT_EQ(os_set_wanted_lang(OS_LANG_ENGLISH), 1);
    EXPECT_EQ(os_get_wanted_lang(nullptr), OS_LANG_ENGLISH);
    EXPECT_EQ(os_set_wanted_lang(OS_LANG_JAPANESE), 1);
    EXPECT_EQ(os_get_wanted_lang(nullptr), OS_LANG_JAPANESE);
}

} // namespace

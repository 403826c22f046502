#include "os/core/handle.h"
#include "os/core/os_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// Without the "WantedLanguage" value of the test prefix for the duration of a test; whatever
// was there is put back.
class WithoutSetting : public testing::Test {
protected:
    void SetUp() override
    {
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvandel", 0, KEY_ALL_ACCESS,
                            key_.put()) != ERROR_SUCCESS)
            return;                         // no key: no value either
        saved_size_ = sizeof saved_;
        had_value_ = ::RegQueryValueExA(key_.get(), "WantedLanguage", nullptr, &saved_type_,
                                        saved_, &saved_size_) == ERROR_SUCCESS;
        if (had_value_) {
            ASSERT_EQ(::RegDeleteValueA(key_.get(), "WantedLanguage"), ERROR_SUCCESS);
        }
    }
    void TearDown() override
    {
        if (had_value_)
            ::RegSetValueExA(key_.get(), "WantedLanguage", 0, saved_type_, saved_, saved_size_);
    }

    osl::RegKey key_;
    bool had_value_ = false;
    DWORD saved_type_ = 0;
    BYTE saved_[256] = {};
    DWORD saved_size_ = 0;
};

// The first answer of a process decides, and this program asked long ago: the child process
// of a death test (this program again, running only this test) asks first and exits with
// its answer. On a Japanese or Korean system, an English answer is the fault.
TEST_F(WithoutSetting, FirstAnswerIsTheSystemLanguage)
{
    const int os_lang = os_get_os_lang();
    EXPECT_EXIT(std::exit(os_get_wanted_lang("vhrun.ini")), testing::ExitedWithCode(os_lang), "")
        << "the system's language is " << os_lang;
}

} // namespace

/*
 * Checks how the "WantedLanguage" registry value maps to a language, through
 * osl::env::wanted_lang_setting. The fixture opens or creates the key, saves any value already
 * there, and restores or deletes it afterwards. It deletes the key only if it created it. Names
 * match in any case but otherwise exactly, and unknown, blank-padded, missing or overlong values
 * give -1.
 */
#include "os/core/handle.h"
#include "os/core/os_layer.h"
#include "os/env/host/wantedlang.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// The setting lives under HKLM\SOFTWARE\Orvandel of the test prefix; the fixture restores
// whatever value was there.
class WantedLangSetting : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
        DWORD disposition = 0;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvandel", 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, key_.put(), &disposition),
                  ERROR_SUCCESS);
        // Remembered so TearDown removes the key only when this test made it.
        created_ = disposition == REG_CREATED_NEW_KEY;
        // At most 256 bytes are saved, and size comes back as the length read for the restore.
        DWORD size = sizeof saved_;
        had_value_ = ::RegQueryValueExA(key_.get(), "WantedLanguage", nullptr, &saved_type_,
                                        saved_, &size) == ERROR_SUCCESS;
        saved_size_ = size;
    }
    void TearDown() override
    {
        // The value is put back with the type it had, or deleted when there was none.
        if (had_value_)
            ::RegSetValueExA(key_.get(), "WantedLanguage", 0, saved_type_, saved_, saved_size_);
        else
            ::RegDeleteValueA(key_.get(), "WantedLanguage");
        key_.reset();
        // The handle is closed before the key is deleted.
        if (created_)
            ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvandel");
    }
    // The size includes the terminating null.
    void set(const std::string &value, DWORD type = REG_SZ)
    {
        ASSERT_EQ(::RegSetValueExA(key_.get(), "WantedLanguage", 0, type,
                                   reinterpret_cast<const BYTE *>(value.c_str()),
                                   static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
    }

    osl::RegKey key_;
    bool created_ = false;
    bool had_value_ = false;
    DWORD saved_type_ = 0;
    BYTE saved_[256] = {};
    DWORD saved_size_ = 0;
};

TEST_F(WantedLangSetting, NamesInAnyCase)
{
    const struct {
        const char *value;
        int lang;
    } cases[] = {
        {"kanji", OS_LANG_JAPANESE}, {"KANJI", OS_LANG_JAPANESE}, {"Japanese", -1},
        {"Spanish", OS_LANG_SPANISH}, {"SPANISH", OS_LANG_SPANISH}, {"english", OS_LANG_ENGLISH},
        {"Braz_Portuguese", OS_LANG_BRAZ_PORTUGUESE}, {"Simp_Chinese", OS_LANG_SIMP_CHINESE},
        {"", -1}, {"Kanji ", -1},
    };
    // "kanji" and "KANJI" give Japanese but "Japanese" gives -1, so only the accepted spellings
    // match. A trailing blank also makes the match fail.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        set(c.value);
        EXPECT_EQ(osl::env::wanted_lang_setting(), c.lang);
    }
    // The registry type is not examined.
    set("German", REG_EXPAND_SZ);
    EXPECT_EQ(osl::env::wanted_lang_setting(), OS_LANG_GERMAN);
}

TEST_F(WantedLangSetting, MissingOrTooLongFallsBack)
{
    ::RegDeleteValueA(key_.get(), "WantedLanguage");
    EXPECT_EQ(osl::env::wanted_lang_setting(), -1);
    set(std::string(200, 'K'));
    EXPECT_EQ(osl::env::wanted_lang_setting(), -1);
}

} // namespace

// The language of os_win_exec's error texts, against a catalog of the test's own that has a
// Japanese file: the layer's shipped catalog is English only.
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/env/retcode.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "The program cannot be shown (error %%1)." in code page 932; its 0x95 0x5C character
// must come through both formatting passes whole.
const char kJapanese[] = "\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x95\x5C\x8E\xA6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (\x83G\x83\x89\x81[ %%1)\x81" "B";
const char kJapaneseText[] = "\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x95\x5C\x8E\xA6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (\x83G\x83\x89\x81[ 2)\x81" "B";
const char kEnglishText[] = "English (error 2).";

class WinExecLanguage : public testing::Test {
protected:
    void SetUp() override
    {
        LW_REQUIRE_DBCS();
        if (lwtest::system_acp() != 932)
            GTEST_SKIP() << "needs code page 932";
        os_init_yos_ifs(nullptr);   // the escape decoding's lead-byte table
        ASSERT_TRUE(tmp_.ok());
        const std::string head = "#VERS=6.0\n#BASE=b=" + std::to_string(OS_RC_EXEC_FILE_NOT_FOUND) + "\n";
        ASSERT_TRUE(lwtest::TempDir::write(tmp_ / "codes.eng", head + "E=English (error %%1).\n"));
        ASSERT_TRUE(lwtest::TempDir::write(tmp_ / "codes.jpn", head + "E=" + kJapanese + "\n"));
        saved_ = cwd();
    }
    void TearDown() override
    {
        osl::env::retcode_set_catalog("yosifs_msg");
        if (!saved_.empty())
            ::SetCurrentDirectoryA(saved_.c_str());
    }
    static std::string cwd()
    {
        char dir[MAX_PATH] = "";
        ::GetCurrentDirectoryA(sizeof dir, dir);
        return dir;
    }
    // A fresh load of the catalog, then a failed start in language lang.
    std::string start_missing(int lang)
    {
        osl::env::retcode_set_catalog((tmp_ / "codes").c_str());
        return start_missing_again(lang);
    }
    std::string start_missing_again(int lang)
    {
        char text[1024] = "";
        EXPECT_EQ(os_win_exec(("\"" + (tmp_ / "missing.exe") + "\"").c_str(), text,
                              tmp_.path().c_str(), lang), 2);
        return text;
    }

    lwtest::TempDir tmp_;
    std::string saved_;
};

TEST_F(WinExecLanguage, TextsComeInTheCallersLanguage)
{
    EXPECT_EQ(start_missing(OS_LANG_JAPANESE), kJapaneseText);
    EXPECT_EQ(start_missing(2 /* the system's: Japanese here */), kJapaneseText);
    EXPECT_EQ(start_missing(OS_LANG_ENGLISH), kEnglishText);
    // The catalog keeps the language it was first loaded in.
    EXPECT_EQ(start_missing_again(OS_LANG_JAPANESE), kEnglishText);
    // A language without a file of its own reads the English one.
    EXPECT_EQ(start_missing(OS_LANG_KOREAN), kEnglishText);
}

} // namespace

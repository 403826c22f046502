#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef LW_SOURCE_DIR
#error "LW_SOURCE_DIR names the source tree"
#endif

namespace {

std::string ret_text(int code, int lang)
{
    char text[2048];
    std::strcpy(text, "untouched");
    os_get_ret_code_string(code, text, lang);
    return text;
}

// Every code of the status header, read from the header itself so that a code added
// later without a text fails here.
std::vector<std::pair<std::string, int>> status_codes()
{
    std::ifstream in(LW_SOURCE_DIR "/os/core/os_status.h");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string header = ss.str();
    std::vector<std::pair<std::string, int>> codes;
    const std::regex def(R"(#define\s+(OS_RC_\w+)\s+(0x[0-9A-Fa-f]+))");
    for (std::sregex_iterator it(header.begin(), header.end(), def), end; it != end; ++it)
        if ((*it)[1] != "OS_RC_FAMILY")
            codes.emplace_back((*it)[1], std::stoi((*it)[2].str(), nullptr, 16));
    return codes;
}

TEST(RetCodeString, EveryStatusCodeHasAText)
{
    const auto codes = status_codes();
    ASSERT_GT(codes.size(), 50u) << "cannot read " LW_SOURCE_DIR "/os/core/os_status.h";
    for (const auto &[name, code] : codes) {
        SCOPED_TRACE(name);
        const std::string text = ret_text(code, OS_LANG_ENGLISH);
        EXPECT_GT(text.size(), 10u) << text;
        EXPECT_EQ(text.find("Error"), std::string::npos) << text;
        EXPECT_EQ(text.find("Can't Open"), std::string::npos) << text;
    }
    EXPECT_EQ(ret_text(OS_RC_SUCCESS, OS_LANG_ENGLISH), "The operation completed successfully.");
}

TEST(RetCodeString, CodeWithoutMessage)
{
    EXPECT_EQ(ret_text(0x2000006, OS_LANG_ENGLISH), "Error: Invalid params for ret code: 33554438");
    EXPECT_EQ(ret_text(0x7FFFFFFF, OS_LANG_ENGLISH), "Error: Invalid params for ret code: 2147483647");
}

// Codes without the family bit are the system's: its own message table answers.
TEST(RetCodeString, SystemCodes)
{
    char expected[512] = "";
    ASSERT_NE(::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               ERROR_FILE_NOT_FOUND, 0, expected, sizeof expected, nullptr), 0u);
    EXPECT_EQ(ret_text(ERROR_FILE_NOT_FOUND, OS_LANG_JAPANESE), expected);
    // English asked for on a system of another language is the English text, which Wine
    // tells apart from the default one in the ja run; on an English system it is the default.
    char english[512] = "";
    const DWORD english_id = os_get_os_lang() == OS_LANG_ENGLISH
                                 ? MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
                                 : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    ASSERT_NE(::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               ERROR_ACCESS_DENIED, english_id, english, sizeof english, nullptr), 0u);
    EXPECT_EQ(ret_text(ERROR_ACCESS_DENIED, OS_LANG_ENGLISH), english);
    // No system text: the buffer stays as it was.
    EXPECT_EQ(ret_text(0x1FFFFFF, OS_LANG_ENGLISH), "untouched");
    os_get_ret_code_string(OS_RC_SUCCESS, nullptr, 1);
}

} // namespace

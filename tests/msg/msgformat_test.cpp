/*
 * Tests os_format_msg against a small catalog written and loaded in SetUp, with TearDown freeing
 * it. Each call hands back a text in text_ that the test frees with os_format_msg_free. The
 * success tests check parameter substitution and escapes. The failure tests check that every
 * failing call still yields an allocated "os_format_msg error <rc>" text, which must also be
 * freed.
 */
#include "msg/catfixture.h"

#include <string>

namespace {

using msgtest::CatalogDir;

class MsgFormat : public CatalogDir {
protected:
    void SetUp() override
    {
        CatalogDir::SetUp();
        // HELLO, EMPTY, COUNT and BAD take ids 1 to 4, and TEN takes 10, so ids 5 to 9 are empty.
        // BAD's %d is an unsupported reference.
        const std::string file = write("fmt.msg",
                                       "#VERS=6.0\n"
                                       "HELLO=Hello %1, welcome\n"
                                       "EMPTY=\n"
                                       "COUNT=%_1_ld files in %2\\n\n"
                                       "BAD=100%d\n"
                                       "#BASE=later=10\n"
                                       "TEN=ten\n");
        ASSERT_EQ(os_load_msgs(&cat_, file.c_str(), "6.0", OS_LANG_ENGLISH), OS_RC_SUCCESS);
    }
    void TearDown() override
    {
        EXPECT_EQ(os_free_msgs(&cat_), OS_RC_SUCCESS);
        CatalogDir::TearDown();
    }
    msg_catalog *cat_ = nullptr;
    char *text_ = nullptr;
};

TEST_F(MsgFormat, SubstitutesParameters)
{
    // A null expected name skips the name check.
    ASSERT_EQ(os_format_msg(cat_, 1, nullptr, 0, -1, &text_, "Ann"), OS_RC_SUCCESS);
    EXPECT_STREQ(text_, "Hello Ann, welcome");
    EXPECT_EQ(os_format_msg_free(&text_), OS_RC_SUCCESS);
    EXPECT_EQ(text_, nullptr);

    // "HELLO" matches id 1's name, and a null string parameter becomes a placeholder.
    ASSERT_EQ(os_format_msg(cat_, 1, "HELLO", 0, -1, &text_, static_cast<const char *>(nullptr)),
              OS_RC_SUCCESS);
    EXPECT_STREQ(text_, "Hello [Param not passed in call], welcome");
    os_format_msg_free(&text_);

    // %_1_ld reads a long, hence 12L; the "\\n" escape becomes a newline.
    ASSERT_EQ(os_format_msg(cat_, 3, "COUNT", 0, -1, &text_, 12L, "C:\\tmp"), OS_RC_SUCCESS);
    EXPECT_STREQ(text_, "12 files in C:\\tmp\n");
    os_format_msg_free(&text_);

    ASSERT_EQ(os_format_msg(cat_, 2, nullptr, 0, -1, &text_), OS_RC_SUCCESS);
    EXPECT_STREQ(text_, "");   // an empty message is no failure
    os_format_msg_free(&text_);
}

struct FailCase {
    const char *name;
    int id;
    const char *expected_name;
    int32_t rc;
};

// The name compare is case-sensitive, so "hello" fails against HELLO. Ids 7 and 11 lie in the
// empty gap and above 10. Id 4 is BAD.
const FailCase kFailCases[] = {
    {"WrongName", 1, "hello", OS_RC_MSG_NAME_MISMATCH},
    {"BetweenRanges", 7, nullptr, OS_RC_MSG_NOT_FOUND},
    {"AboveLastRange", 11, nullptr, OS_RC_MSG_NOT_FOUND},
    {"ReservedId", INT32_MIN, nullptr, OS_RC_MSG_RESERVED_ID},
    {"BadReference", 4, nullptr, OS_RC_BAD_PARAM_REF},
};

class MsgFormatFails : public MsgFormat, public testing::WithParamInterface<FailCase> {};

TEST_P(MsgFormatFails, WithErrorText)
{
    const FailCase &c = GetParam();
    EXPECT_EQ(os_format_msg(cat_, c.id, c.expected_name, 0, -1, &text_), c.rc);
    // A failure still allocates an error text.
    ASSERT_NE(text_, nullptr);
    EXPECT_EQ(std::string(text_), "os_format_msg error " + std::to_string(c.rc));
    EXPECT_EQ(os_format_msg_free(&text_), OS_RC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Cases, MsgFormatFails, testing::ValuesIn(kFailCases),
                         [](const testing::TestParamInfo<FailCase> &i) { return std::string(i.param.name); });

TEST_F(MsgFormat, NullArguments)
{
    EXPECT_EQ(os_format_msg(nullptr, 1, nullptr, 0, -1, &text_), OS_RC_INVALID_ARG);
    // A null catalog still gets an error text.
    EXPECT_STREQ(text_, "os_format_msg error 33554436");
    os_format_msg_free(&text_);
    // With no place to put a text, nothing is allocated.
    EXPECT_EQ(os_format_msg(cat_, 1, nullptr, 0, -1, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_format_msg_free(nullptr), OS_RC_INVALID_ARG);
    char *none = nullptr;
    // Freeing a text pointer that is already null succeeds.
    EXPECT_EQ(os_format_msg_free(&none), OS_RC_SUCCESS);
    // A handle that is not a catalog fails its tag check.
    char fake[16] = "AAC";
    EXPECT_EQ(os_format_msg(reinterpret_cast<msg_catalog *>(fake), 1, nullptr, 0, -1, &text_),
              OS_RC_INVALID_ARG);
    os_format_msg_free(&text_);
}

} // namespace

// Null argument lists and null value arrays in the formatters: a clear OS_RC_INVALID_ARG
// (or the function's failure result) instead of a read at address 0, the caller's buffer
// left as it was. A format without references needs no list and still formats.
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "lwtemp.h"
#include "nullargs.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Every case passes this instead of a real argument list, so a formatter that reads an argument
// without checking first would read through address 0.
const va_list kNoArgs = nullptr;   // a va_list is a char * on this target

// One row of the parameterized table: name becomes the test's name, run makes the call with its
// own checks inside, and writes decides whether the fixture checks the surrounding bytes
// afterwards.
struct Case {
    const char *name;
    std::function<void(char *buf)> run;   // calls the export and checks its result
    bool writes;                          // the buffer holds a result afterwards
};

const Case kCases[] = {
    {"VFormatReferenceNoList", [](char *b) {
         // A %1 reference with no list to take it from must give 0 characters and leave the buffer
         // alone. The limit 63 fits inside the fixture's 96-byte area, which starts the buffer at
         // offset 16 and leaves 17 guard bytes behind it.
         EXPECT_EQ(os_vFormatParameterizedString("ab%1cd", b, kNoArgs, 63), 0); }, false},
    {"VFormatLongNoList", [](char *b) {
         // The same rule for a reference written in the %_1_ld form.
         EXPECT_EQ(os_vFormatParameterizedString("%_1_ld", b, kNoArgs, 63), 0); }, false},
    {"VFormatPlainNoList", [](char *b) {
         // No reference here, so the null list is never needed. %% collapses to one percent sign,
         // and a, b, %, c, d give the 5 counted characters; this is the only row that sets writes
         // to true.
         EXPECT_EQ(os_vFormatParameterizedString("ab%%cd", b, kNoArgs, 63), 5);
         EXPECT_STREQ(b, "ab%cd"); }, true},
    {"StartFormatNoList", [](char *) {
         // The zeroed arrays and a count of 7 make any write visible. A clean failure must reset
         // count to 0 and leave values[0] null rather than fill in a pointer taken from the
         // missing list.
         char *values[9] = {};
         short lengths[9] = {};
         int count = 7;
         EXPECT_EQ(os_StartFormatString("ab%1cd%_2_ld", kNoArgs, values, lengths, &count),
                   OS_RC_INVALID_ARG);
         EXPECT_EQ(count, 0);
         EXPECT_EQ(values[0], nullptr); }, false},
    {"StartFormatPlainNoList", [](char *) {
         char *values[9] = {};
         short lengths[9] = {};
         int count = 7;
         // A format with no percent sign succeeds without a list and reports zero values.
         EXPECT_EQ(os_StartFormatString("abcd", kNoArgs, values, lengths, &count), OS_RC_SUCCESS);
         EXPECT_EQ(count, 0); }, false},
    {"CalculateLengthNullValues", [](char *b) {
         char *values[9] = {};
         short lengths[9] = {};
         // The value pointers are all null: the length calculation must return -1 rather than read
         // through them, and must write nothing into b.
         EXPECT_EQ(os_FormatParamsAndCalculateMessageLength("ab%1cd%_2_ld", b, values, lengths), -1); },
     false},
    {"FinishNullValues", [](char *b) {
         char *values[9] = {};
         short lengths[9] = {};
         // Finishing with null values must fail with OS_RC_INVALID_ARG and leave b untouched.
         EXPECT_EQ(os_FinishFormatString("ab%1cd", values, lengths, b), OS_RC_INVALID_ARG); }, false},
    {"RecordOfNoList", [](char *b) {
         // Building the record from a null list succeeds; failure is expected only when the record
         // is used on a format that has a reference.
         string_params *rec = os_InitStringParams(kNoArgs);
         ASSERT_NE(rec, nullptr);
         int length = -5;
         // Both the length query and the format itself must refuse the %1 reference.
         EXPECT_EQ(os_ftGetMessageLength("x%1", rec, &length), OS_RC_INVALID_ARG);
         EXPECT_EQ(os_FormatString("x%1", b, rec, 63), OS_RC_INVALID_ARG); }, false},
};

class NullInput : public testing::TestWithParam<Case> {};

TEST_P(NullInput, FailsCleanly)
{
    const Case &c = GetParam();
    char area[96];
    // The whole 96-byte area starts as 0x5A and the buffer begins 16 bytes in, so a write just
    // before the buffer or past its limit shows as a changed byte.
    std::memset(area, 0x5A, sizeof area);
    char *buf = area + 16;
    c.run(buf);
    // Skipped only for the one row that formats, whose buffer changes by design.
    if (!c.writes) {
        // The position is reported relative to the buffer: area[10] reads as byte -6, and area[80]
        // as byte 64.
        for (size_t i = 0; i < sizeof area; ++i)
            ASSERT_EQ(area[i], 0x5A) << "byte " << static_cast<long>(i) - 16 << " was written";
    }
}

// The generator turns each row's name into the test name, so the names must stay unique and be
// made of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Formatters, NullInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// A catalog message with a parameter, formatted without a list: the failure text names the
// code, as for every other failed format; a message without parameters still formats.
TEST(NullInputMessage, ParameterWithoutListFails)
{
    lwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string file = dir / "nullargs.msg";
    // M1 carries a %1 reference and M2 none, so one catalog covers both the failing case and the
    // succeeding one.
    ASSERT_TRUE(lwtest::TempDir::write(file, "M1=value %1 here\nM2=plain\n"));
    msg_catalog *cat = nullptr;
    ASSERT_EQ(os_load_msgs(&cat, file.c_str(), nullptr, 1), OS_RC_SUCCESS);

    char *text = nullptr;
    // Even on failure, text is allocated and holds a fixed message ending in the numeric code, so
    // it must be freed before the pointer is reused.
    EXPECT_EQ(os_vformat_msg(cat, 1, "M1", 0, -1, &text, kNoArgs), OS_RC_INVALID_ARG);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "os_format_msg error " + std::to_string(OS_RC_INVALID_ARG));
    os_format_msg_free(&text);

    // A message with no reference formats from a null list.
    EXPECT_EQ(os_vformat_msg(cat, 2, "M2", 0, -1, &text, kNoArgs), OS_RC_SUCCESS);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "plain");
    os_format_msg_free(&text);
    os_free_msgs(&cat);
}

} // namespace

namespace nullargs {

// Runs every row of the tables handed to LW_NULL_POINTER_TABLE below. Each row's lambda returns
// true only when its call gave the expected result, so a fault or a wrong code fails the test.
TEST_P(NullPointer, GivesTheFailureResult)
{
    EXPECT_TRUE(GetParam().failed());
}

namespace {

// The file and command-line exports.
const NullCase kNullCases[] = {
    {"File2String", [] { return File2String(nullptr) == nullptr; }},
    {"String2FileText", [] { return String2File(nullptr, "x.bin") == OS_RC_INVALID_ARG; }},
    {"String2FilePath", [] { return String2File("x", nullptr) == OS_RC_CANNOT_OPEN_OUTPUT; }},
    {"RemoveFile", [] { return os_remove_file(nullptr, 1) == OS_RC_NOT_EXIST; }},
    {"CopyFileSource", [] { return os_copy_file(nullptr, "t", 1) == OS_RC_SOURCE_MISSING; }},
    {"CopyFileTarget", [] { return os_copy_file("C:\\nowhere\\s", nullptr, 0) != OS_RC_SUCCESS; }},
    {"MoveFileSource", [] { return os_move_file(nullptr, "t", 0) == OS_RC_SOURCE_MISSING; }},
    {"MoveFileTarget", [] { return os_move_file("C:\\nowhere\\s", nullptr, 0) != OS_RC_SUCCESS; }},
    {"ModTime", [] { return os_get_file_last_mod_time32(nullptr) == 0 && os_get_file_last_mod_time64(nullptr) == 0; }},
    {"CmdLine", [] { char **v = nullptr; unsigned c = 0;
                     // Each out-pointer is null in turn, so each must be checked on its own.
                     return os_convert_cmdline_to_argv("a", nullptr, &v) == OS_RC_INVALID_ARG &&
                            os_convert_cmdline_to_argv("a", &c, nullptr) == OS_RC_INVALID_ARG; }},
    {"FreeCmdLine", [] { os_free_cmdline_argc_argv(nullptr, nullptr); os_free_cmdline_argv(3, nullptr);
                         // The free functions have no result, so reaching return true without a
                         // fault is the whole check. It covers null pointers, a pointer to null,
                         // and the counts 3 and -1.
                         char **v = nullptr; os_free_cmdline_argv(-1, &v); return true; }},
    {"DiskSpace", [] { return os_get_free_disk_space(nullptr) == -1; }},
    {"LongModuleDir", [] { return os_get_my_module_long_dir_name(nullptr, nullptr) == -1; }},
    {"Itoa", [] { return os_itoa(5, nullptr, 10) == nullptr && os_ltoa(5, nullptr) == nullptr; }},
};

LW_NULL_POINTER_TABLE(Files, kNullCases);

// The strings files, read by msg.
const NullCase kMsgNullCases[] = {
    {"StringsFile", [] { char **a = nullptr; int last = 0;
                         // Each call nulls a different argument. A null file name has its own
                         // code, OS_RC_NO_FILE_NAME, while a null array or a null fourth argument
                         // gives OS_RC_INVALID_ARG.
                         return os_read_strings_file(nullptr, "f", 0, "", &last) == OS_RC_INVALID_ARG &&
                                os_read_strings_file(&a, nullptr, 0, "", &last) == OS_RC_NO_FILE_NAME &&
                                os_read_strings_file(&a, "f", 0, nullptr, &last) == OS_RC_INVALID_ARG; }},
    {"MultiLangStringsFile", [] { char **a = nullptr; int last = 0;
                                  // For the null array only a non-success result is required, not
                                  // a particular code.
                                  return os_read_multi_lang_strings_file(&a, nullptr, 0, 1, &last) == OS_RC_NO_FILE_NAME &&
                                         os_read_multi_lang_strings_file(nullptr, "f", 0, 1, &last) != OS_RC_SUCCESS; }},
    {"FreeStrings", [] { char **a = nullptr; return os_free_strings_array(nullptr) == OS_RC_SUCCESS &&
                                                   os_free_strings_array(&a) == OS_RC_SUCCESS; }},
};

LW_NULL_POINTER_TABLE(Msg, kMsgNullCases);

} // namespace
} // namespace nullargs

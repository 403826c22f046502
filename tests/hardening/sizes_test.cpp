// Sizes a caller cannot be trusted with: zero, negative, and an unsigned size that reads as
// negative (0xFFFFFFFF, 0x80000000). Every export that takes a size writes nothing then,
// neither in its buffer nor around it, and gives its failure result (functions without one
// return what they always return, never a hint of success they did not earn).
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "service/launch_service.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>

namespace {

// All bits set: as a 32-bit int this reads as -1, and as an unsigned size it reads as about four
// billion.
constexpr unsigned kHuge = 0xFFFFFFFFu;
// Only the sign bit set: as a 32-bit int this reads as INT_MIN.
constexpr unsigned kSignBit = 0x80000000u;
constexpr unsigned char kFill = 0x5A;

// Reinterprets the byte buffer for the wide exports; with the two-byte wchar_t of Windows, the
// 64-byte buffer holds 32 characters.
wchar_t *wide(char *b) { return reinterpret_cast<wchar_t *>(b); }

// A buffer with guard bytes in front of and behind it; the whole area starts as kFill
// (plus whatever the case puts at the buffer's start) and must end as it started.
struct Guarded {
    // The layout is 32 guard bytes, 64 buffer bytes and 32 guard bytes, 128 in all, with the
    // buffer at offset 32.
    static constexpr size_t kGuard = 32;
    static constexpr size_t kSize = 64;
    unsigned char area[kGuard + kSize + kGuard];
    // A copy of area taken after filling and presetting, so preset text counts as the starting
    // state and not as a write.
    unsigned char before[sizeof area];

    char *buf() { return reinterpret_cast<char *>(area + kGuard); }
    void snapshot() { std::memcpy(before, area, sizeof area); }
    // Where the area first differs from the snapshot, relative to the buffer; or "".
    std::string changed() const
    {
        // Offsets are relative to the buffer: area[5] reports byte -27, and area[100] reports byte
        // 68, four bytes past the buffer's end.
        for (size_t i = 0; i < sizeof area; ++i)
            if (area[i] != before[i])
                return "byte " + std::to_string(static_cast<long>(i) - static_cast<long>(kGuard)) +
                       " of the buffer was written";
        // An empty string means no byte changed; the test compares against exactly that.
        return "";
    }
};

struct Case {
    const char *name;
    const char *preset;                       // terminated text at the buffer's start, or null
    std::function<bool(char *buf)> failed;    // calls the export; true for its failure result
};

// Builds a real va_list holding the one argument for %1, so limit is the only untrusted input.
// Taking limit as unsigned passes kHuge and kSignBit through unchanged.
int32_t format_string_with(char *out, unsigned limit, ...)
{
    va_list args;
    va_start(args, limit);
    string_params *rec = os_InitStringParams(args);
    const int32_t rc = os_FormatString("a%1b", out, rec, limit);
    // va_end comes after the format call, the last use of anything built from args.
    va_end(args);
    return rc;
}

// The same pattern for the va_list formatter, with an int limit so that INT_MIN arrives as it is.
int vformat_with(char *out, int limit, ...)
{
    va_list args;
    va_start(args, limit);
    const int n = os_vFormatParameterizedString("a%1b", out, args, limit);
    va_end(args);
    return n;
}

// A null-terminated list of two strings to join.
const char *const kList[] = {"alpha", "beta", nullptr};
// Only white space, so a scan that keeps to its length finds nothing in it.
const char kSpaces[] = "   ";

const Case kCases[] = {
    {"StrncpyzZero", nullptr, [](char *b) { return os_strncpyz(b, "abcdef", 0) == b; }},
    {"StrncpyzHuge", nullptr, [](char *b) { return os_strncpyz(b, "abcdef", kHuge) == b; }},
    {"StrncpyzSignBit", nullptr, [](char *b) { return os_strncpyz(b, "abcdef", kSignBit) == b; }},
    {"StrncpyZero", nullptr, [](char *b) { return os_strncpy(b, "abcdef", 0, 0) == b; }},
    {"StrncpyNegative", nullptr, [](char *b) { return os_strncpy(b, "abcdef", -1, 0) == b; }},
    {"StrncatNegative", "ab", [](char *b) { return os_strncat(b, "cdef", -1, 0) == b; }},
    {"StrncatIntMin", "ab", [](char *b) { return os_strncat(b, "cdef", INT_MIN, 0) == b; }},
    {"ManyToOneZero", nullptr, [](char *b) { os_str_many_to_one(b, 0, kList, ","); return true; }},
    {"ManyToOneHuge", nullptr, [](char *b) { os_str_many_to_one(b, kHuge, kList, ","); return true; }},
    {"MemMbToSbZero", nullptr, [](char *b) {
         // n starts at 7, so the check n == 0 shows the count was reset even though the call
         // failed.
         unsigned n = 7;
         // A zero-size destination gives OS_RC_BUFFER_TOO_SMALL, while the huge sizes in the next
         // rows give OS_RC_INVALID_ARG.
         return os_mem_mb_to_sb("abc", 3, b, 0, &n) == OS_RC_BUFFER_TOO_SMALL && n == 0; }},
    {"MemMbToSbHuge", nullptr, [](char *b) {
         unsigned n = 7;
         return os_mem_mb_to_sb("abc", 3, b, kHuge, &n) == OS_RC_INVALID_ARG && n == 0; }},
    {"MemMbToSbHugeSource", nullptr, [](char *b) {
         unsigned n = 7;
         // Here the untrusted value is the source length, not the destination size.
         return os_mem_mb_to_sb("abc", kHuge, b, 16, &n) == OS_RC_INVALID_ARG && n == 0; }},
    {"Binary2AsciiNegative", nullptr, [](char *b) { os_binary2ascii("a\x01", 2, b, -1); return true; }},
    {"Binary2AsciiNegativeSource", nullptr, [](char *b) { os_binary2ascii("a", -5, b, 16); return true; }},
    {"FormatParameterizedNegative", nullptr, [](char *b) {
         // The variadic formatter with limit -1 must report 0 characters.
         return os_FormatParameterizedString("a%1b", b, -1, "x") == 0; }},
    {"VFormatParameterizedIntMin", nullptr, [](char *b) { return vformat_with(b, INT_MIN, "x") == 0; }},
    {"LoadParameterizedNegative", nullptr, [](char *b) {
         // GetModuleHandleA(nullptr) yields the running executable's own module, so string id 1 is
         // looked up there; the -1 limit must still give 0.
         return LoadParameterizedString(::GetModuleHandleA(nullptr), 1, b, -1, "x") == 0; }},
    {"FormatStringHuge", nullptr, [](char *b) {
         // Both unsigned limits that read as negative must give OS_RC_INVALID_ARG.
         return format_string_with(b, kHuge, "x") == OS_RC_INVALID_ARG; }},
    {"FormatStringSignBit", nullptr, [](char *b) {
         return format_string_with(b, kSignBit, "x") == OS_RC_INVALID_ARG; }},
    {"RegistryByKeyZero", nullptr, [](char *b) {
         // Sizes 0 and -1 for the value buffer must be refused with OS_RC_INVALID_ARG, so the
         // outcome does not depend on whether the value exists.
         return os_get_registry_value_by_key(HKEY_LOCAL_MACHINE, "SOFTWARE", "x", b, 0) ==
                OS_RC_INVALID_ARG; }},
    {"RegistryByKeyNegative", nullptr, [](char *b) {
         return os_get_registry_value_by_key(HKEY_LOCAL_MACHINE, "SOFTWARE", "x", b, -1) ==
                OS_RC_INVALID_ARG; }},
    {"RegistryByFullPathNegative", nullptr, [](char *b) {
         return os_get_registry_value_by_full_path("HKEY_LOCAL_MACHINE\\SOFTWARE\\x", b, -1) ==
                OS_RC_INVALID_ARG; }},
    {"RegistrySetNegative", nullptr, [](char *b) {
         // A negative data length for a binary value must be refused, and the buffer, passed as
         // the data, must not change either.
         return os_set_registry_value_by_key(HKEY_CURRENT_USER, "Software\\lwsizes", "x", b, -1,
                                             REG_BINARY) == OS_RC_INVALID_ARG; }},
    {"ModuleDirZero", nullptr, [](char *b) { return os_get_my_module_dir_name(nullptr, b, 0) == -1; }},
    {"ModuleDirNegative", nullptr, [](char *b) { return os_get_my_module_dir_name(nullptr, b, -1) == -1; }},
    {"FullPathZero", nullptr, [](char *b) { return os_full_path(b, "x", 0) == nullptr; }},
    {"FullPathNegative", nullptr, [](char *b) { return os_full_path(b, "x", -1) == nullptr; }},
    {"ProcessNameZero", nullptr, [](char *b) { return os_get_process_name(b, 0) == -1; }},
    {"ProcessNameOne", nullptr, [](char *b) { return os_get_process_name(b, 1) == -1; }},
    {"ProcessNameNegative", nullptr, [](char *b) { return os_get_process_name(b, -1) == -1; }},
    {"ProcessNameIntMin", nullptr, [](char *b) { return os_get_process_name(b, INT_MIN) == -1; }},
    {"WinExecErrorZero", nullptr, [](char *b) { return os_get_winexec_error_str(2, b, 0, 0) == 0; }},
    {"WinExecErrorNegative", nullptr, [](char *b) { return os_get_winexec_error_str(2, b, -1, 0) == 0; }},
    {"WinExecErrorIntMin", nullptr, [](char *b) { return os_get_winexec_error_str(2, b, INT_MIN, 0) == 0; }},
    // One byte holds the terminator only: nothing behind it, whatever the text.
    {"WinExecErrorOne", "", [](char *b) { return os_get_winexec_error_str(2, b, 1, 0) == 0; }},
    {"ShellExecErrorZero", nullptr, [](char *b) { return os_get_shellexec_error_str(31, b, 0, 0) == 0; }},
    {"ShellExecErrorNegative", nullptr, [](char *b) {
         return os_get_shellexec_error_str(31, b, -1, 0) == 0; }},
    {"ShellExecErrorOne", "", [](char *b) { return os_get_shellexec_error_str(31, b, 1, 0) == 0; }},
    {"UserAndDomainZero", nullptr, [](char *b) { return GetCurrentUserAndDomain(b, 0) == -1; }},
    {"UserAndDomainHuge", nullptr, [](char *b) { return GetCurrentUserAndDomain(b, kHuge) == -1; }},
    {"UserAndDomainSignBit", nullptr, [](char *b) { return GetCurrentUserAndDomain(b, kSignBit) == -1; }},
    {"EncryptZero", nullptr, [](char *b) { return EncryptString("abc", b, 0) == -1; }},
    {"EncryptHuge", nullptr, [](char *b) { return EncryptString("abc", b, kHuge) == -1; }},
    {"EncryptWithLenHuge", nullptr, [](char *b) { return EncryptStringWithLen("abc", 3, b, kHuge) == -1; }},
    {"EncryptWithLenNegativeLength", nullptr, [](char *b) {
         // A negative source length, with a buffer size that would otherwise be large enough.
         return EncryptStringWithLen("abc", -2, b, 64) == -1; }},
    // The wide twins count characters; the guarded buffer holds 32 of them.
    {"UserAndDomainWZero", nullptr, [](char *b) { return GetCurrentUserAndDomainW(wide(b), 0) == -1; }},
    {"UserAndDomainWHuge", nullptr, [](char *b) { return GetCurrentUserAndDomainW(wide(b), kHuge) == -1; }},
    {"UserAndDomainWSignBit", nullptr, [](char *b) {
         return GetCurrentUserAndDomainW(wide(b), kSignBit) == -1; }},
    {"EncryptWZero", nullptr, [](char *b) { return EncryptStringW(L"abc", wide(b), 0) == -1; }},
    {"EncryptWHuge", nullptr, [](char *b) { return EncryptStringW(L"abc", wide(b), kHuge) == -1; }},
    {"EncryptWTooSmall", nullptr, [](char *b) { return EncryptStringW(L"abc", wide(b), 14) == -1; }},
    // Scans read n bytes: a size that reads as negative finds nothing rather than walking
    // on past the text (the guard bytes are no white space).
    {"FirstNonSpaceHuge", nullptr, [](char *) { return os_first_non_space(kSpaces, kHuge) == nullptr; }},
    {"LastNonSpaceHuge", nullptr, [](char *) { return os_last_non_space(kSpaces, kHuge) == nullptr; }},
    {"TrimTrailingSpaceHuge", nullptr, [](char *) {
         return os_last_trim_trailing_space(kSpaces, kHuge) == nullptr; }},
    {"LastCharHuge", nullptr, [](char *) { return os_last_char(kSpaces, kHuge) == nullptr; }},
    {"CIdentifierHuge", nullptr, [](char *) { return os_is_c_identifier("abc", kHuge) == OS_RC_IDENT_LENGTH; }},
    {"VhIdentifierNegative", nullptr, [](char *) { return os_is_vh_identifier("abc", -1) == OS_RC_IDENT_LENGTH; }},
};

// An empty fixture, parameterized by the Case rows.
class UntrustedSize : public testing::TestWithParam<Case> {};

TEST_P(UntrustedSize, WritesNothingAndFails)
{
    const Case &c = GetParam();
    Guarded g;
    // The area is filled first and preset second, so a case such as StrncatNegative starts from
    // "ab" and its terminator at the buffer's start, followed by kFill bytes.
    std::memset(g.area, kFill, sizeof g.area);
    if (c.preset != nullptr)
        std::memcpy(g.buf(), c.preset, std::strlen(c.preset) + 1);
    // From here on, any difference anywhere in the 128 bytes counts as a write.
    g.snapshot();
    // EXPECT rather than ASSERT, so that a wrong result and a stray write are both reported for
    // the same row.
    EXPECT_TRUE(c.failed(g.buf())) << "not the failure result";
    EXPECT_EQ(g.changed(), "");
}

// Each row's name becomes its test name, so the names must stay unique and valid as GoogleTest
// test names.
INSTANTIATE_TEST_SUITE_P(Exports, UntrustedSize, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace

/* A caller built with Microsoft's toolchain conventions (clang for i686-pc-windows-msvc,
   lld-link, launchwick.lib, SafeSEH on): no C runtime, so only kernel32 besides the DLL.
   Calls stdcall exports by their decorated symbols, cdecl exports, and reads exported
   data; prints a line and exits 0 when every answer is right. */
#include "os/str/os_str.h"
#include "service/launch_service.h"

__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *data, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

static void say(const char *text)
{
    unsigned long written = 0;
    unsigned long n = 0;
    while (text[n] != '\0')
        ++n;
    WriteFile(GetStdHandle((unsigned long)-11), text, n, &written, 0);
}

static int check(int ok, const char *what)
{
    if (!ok) {
        say("FAIL: ");
        say(what);
        say("\r\n");
    }
    return ok;
}

void __cdecl start(void)
{
    char scrambled[32];
    wchar_t wide[32];
    int32_t value = 0;
    int ok = 1;
    /* stdcall: _EncryptString@12 and _IsServiceInstalledEx@4 through the import library. */
    ok &= check(EncryptString("abc", scrambled, sizeof scrambled) == 0 && os_get_char_count(scrambled) == 14,
                "EncryptString");
    ok &= check(EncryptString("abc", scrambled, 14) == -1, "EncryptString refuses a short buffer");
    ok &= check(IsServiceInstalledEx("C:\\no such root") == 0, "IsServiceInstalledEx");
    /* The wide twins through the same import library. */
    ok &= check(EncryptStringW(L"abc", wide, 32) == 0 && wide[13] != 0 && wide[14] == 0, "EncryptStringW");
    ok &= check(IsServiceInstalledExW(L"C:\\no such root") == 0, "IsServiceInstalledExW");
    /* cdecl, and exported data. */
    ok &= check(os_convert_to_long("-1234", 5, &value) == OS_RC_SUCCESS && value == -1234, "os_convert_to_long");
    ok &= check(xeOsCharsetType >= 0 && xeOsCharsetType <= 2, "xeOsCharsetType");
    if (ok)
        say("lld-link caller: stdcall, cdecl and data imports ok\r\n");
    ExitProcess(ok ? 0 : 1);
}

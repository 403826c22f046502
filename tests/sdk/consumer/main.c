/* An SDK user's program: the headers by their installed paths, a stdcall and a cdecl
   export, and a text from the catalog deployed in ..\dat. */
#include "os/core/os_layer.h"
#include "service/launch_service.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

int main(void)
{
    char scrambled[64];
    wchar_t wide[64];
    char text[512] = "";
    os_init_yos_ifs(NULL);
    if (EncryptString("secret", scrambled, sizeof scrambled) != 0 || strlen(scrambled) != 8 + 2 * 6) {
        puts("FAIL: EncryptString");
        return 1;
    }
    if (EncryptStringW(L"secret", wide, 64) != 0 || wcslen(wide) != 8 + 2 * 6) {
        puts("FAIL: EncryptStringW");
        return 1;
    }
    os_get_ret_code_string(OS_RC_INVALID_ARG, text, OS_LANG_ENGLISH);
    if (strstr(text, "invalid") == NULL) {
        printf("FAIL: no catalog text: %s\n", text);
        return 1;
    }
    printf("launchwick %s: EncryptString and the catalog (\"%s\") work\n", LAUNCHWICK_VERSION_STRING, text);
    os_shutdown_yos_ifs();
    return 0;
}

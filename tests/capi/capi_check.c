/* The public headers are C headers: a C program includes them, links to the import library
   and calls through them. */
#include "os/core/os_layer.h"
#include "service/launch_service.h"

#include <locale.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    char scrambled[64];
    if (EncryptString("abc", scrambled, sizeof scrambled) != 0 || strlen(scrambled) != 14) {
        puts("EncryptString failed");
        return 1;
    }
    if (os_get_os_lang() < OS_LANG_ENGLISH) {
        puts("os_get_os_lang failed");
        return 1;
    }
    /* Exported data, imported through the header's declaration. */
    os_setlocale(LC_ALL, "");
    if (xeOsCharsetType < 0 || xeOsCharsetType > 2) {
        puts("xeOsCharsetType out of range");
        return 1;
    }
    puts("C callers: ok");
    return 0;
}

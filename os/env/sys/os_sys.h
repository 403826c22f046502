/**
 * @file
 * launchwick OS layer, the system below the strings: the operating system's language and
 * version, the C runtime's time, random and number wrappers, sleeping, and message boxes.
 * Included through os/env/os_env.h and os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_SYS_H
#define LAUNCHWICK_OS_SYS_H

#include <time.h>
#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== Operating-system language ====================================================== */

/**@{*/
/** Language ids of the layer's messages. */
#define OS_LANG_ENGLISH          1
#define OS_LANG_REQUEST_OS       2   /**< request code: the operating system's language */
#define OS_LANG_JAPANESE         3
#define OS_LANG_KOREAN           4
#define OS_LANG_TRAD_CHINESE     5
#define OS_LANG_SIMP_CHINESE     6
#define OS_LANG_FRENCH           7
#define OS_LANG_GERMAN           8
#define OS_LANG_ITALIAN          9
#define OS_LANG_BRAZ_PORTUGUESE 10
#define OS_LANG_SPANISH         11
#define OS_LANG_REQUEST_WANTED  12   /**< request code: the wanted language */
/**@}*/

/** The language id of the system default language identifier; English for any identifier
   without a message language of its own. Asks the system on every call. */
int OS_API os_get_os_lang(void) OS_NOTHROW;

/* ==== OS identification ============================================================== */

/**@{*/
/** OS type ids: stored and exchanged by callers, so their values never change. Family
   types (UNIX, WIN32, Windows, All) contain the single systems listed beside them. */
#define OS_TYPE_UNKNOWN    0
#define OS_TYPE_WIN16      1
#define OS_TYPE_WIN95      2
#define OS_TYPE_WINNT      3
#define OS_TYPE_OS2        4
#define OS_TYPE_SOLARIS    5
#define OS_TYPE_HPUX       6
#define OS_TYPE_AIX        7
#define OS_TYPE_UNIX_SV    8
#define OS_TYPE_OSF1       9
#define OS_TYPE_SUNOS     10
#define OS_TYPE_LINUX     11
#define OS_TYPE_UNIX      12   /**< family: types 5 to 11 */
#define OS_TYPE_WIN32     13   /**< family: types 2, 3 and 16 to 23 */
#define OS_TYPE_WINDOWS   14   /**< family: WIN16 and WIN32 */
#define OS_TYPE_ALL       15   /**< family: every single system */
#define OS_TYPE_WIN98     16
#define OS_TYPE_WIN2000   17
#define OS_TYPE_WINXP     18
#define OS_TYPE_WIN2003   19
#define OS_TYPE_VISTA     20
#define OS_TYPE_WIN7      21
#define OS_TYPE_WIN2008   22
#define OS_TYPE_WIN2008R2 23
/**@}*/

/** The name of an OS type ("Unknown", "WIN32", "Windows 2008 R2", ...), or null above 23.
   The text is constant. */
const char *OS_API os_get_os_str_from_type(unsigned type) OS_NOTHROW;

/** 1 when type belongs to family (every bit of its mask is in the family's), else 0; 0 for
   type 0 and for ids above 23. Every type is a sub-type of itself. */
int OS_API os_is_sub_type(unsigned type, unsigned family) OS_NOTHROW;

/** The OS type of the running Windows system, detected once (13, "WIN32", for systems after
   Windows 7 / 2008 R2); 0 when the version cannot be read. */
unsigned OS_API os_get_current_os_type(void) OS_NOTHROW;

/** The running system's "major.minor" version text, such as "6.1"; empty when detection
   failed. The text is static. */
const char *OS_API os_get_current_os_version(void) OS_NOTHROW;

/* ==== Runtime wrappers ================================================================ */

/**@{*/
/** The runtime's asctime, ctime, gmtime and localtime. Results point into the runtime's
   per-thread buffers, valid until the thread's next call of the same family; the ctime and
   time conversions give null for a time the runtime cannot represent. Do not free them. */
char *OS_API os_asctime(const struct tm *t) OS_NOTHROW;
char *OS_API os_ctime32(const __time32_t *t) OS_NOTHROW;
char *OS_API os_ctime64(const __time64_t *t) OS_NOTHROW;
struct tm *OS_API os_gmtime32(const __time32_t *t) OS_NOTHROW;
struct tm *OS_API os_gmtime64(const __time64_t *t) OS_NOTHROW;
struct tm *OS_API os_localtime32(const __time32_t *t) OS_NOTHROW;
struct tm *OS_API os_localtime64(const __time64_t *t) OS_NOTHROW;
/**@}*/

/**@{*/
/** The runtime's per-thread pseudo-random sequence: os_srand seeds the calling thread's
   sequence, os_rand gives its next value, 0 to 32767. An unseeded thread starts from 1. */
void OS_API os_srand(unsigned seed) OS_NOTHROW;
int OS_API os_rand(void) OS_NOTHROW;
/**@}*/

/** The runtime's _itoa of value in radix (2 to 36) into buf, which must hold 33 bytes;
   another radix gives "". Returns buf; null for a null buf. */
char *OS_API os_itoa(int value, char *buf, int radix) OS_NOTHROW;

/** The runtime's _ltoa of value in radix 10 into buf (12 bytes). Returns buf; null for a
   null buf. */
char *OS_API os_ltoa(long value, char *buf) OS_NOTHROW;

/** Sleeps milliseconds and returns OS_RC_SUCCESS: -1 (INFINITE) waits forever, any other
   negative time as 0. */
int32_t OS_API os_sleep(int milliseconds) OS_NOTHROW;

/* ==== Message boxes ================================================================== */

struct HWND__;   /**< HWND */

/** MessageBoxA(window, text, caption, type) and its result, until the process names a
   no-pop-ups file (os_setnopopups). From then on no box is shown: text and a line feed go
   to that file, which the process's first such message empties and later ones append to
   (also after another file is named); caption and type are not used. Redirected results:
   OS_RC_SUCCESS, OS_RC_CANNOT_OPEN_OUTPUT when the file cannot be opened, or
   OS_RC_DISK_FULL when the line cannot be written whole (the message is lost). A null text writes an empty line. */
int OS_API os_messagebox(struct HWND__ *window, const char *text, const char *caption,
                         unsigned type) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_SYS_H */

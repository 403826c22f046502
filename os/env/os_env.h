/*
 * launchwick OS layer, system environment: languages, return-code texts, OS
 * identification, time of day, registry, command line and disk space, message boxes, and
 * the layer's initialisation and shutdown.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_ENV_H
#define LAUNCHWICK_OS_ENV_H

#include <time.h>
#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== Wanted language ================================================================ */

/* The language the layer's messages are wanted in (an OS_LANG_ id): decided once per process
   from the "WantedLanguage" value under HKEY_LOCAL_MACHINE\SOFTWARE\Orvandel, else the
   operating system's language, until os_set_wanted_lang changes it. ini_name is accepted and
   not consulted (callers pass "vhrun.ini"). */
int OS_API os_get_wanted_lang(const char *ini_name) OS_NOTHROW;

/* Makes lang the wanted language and returns 1 when lang is 1 or 3 to 11; otherwise returns 0
   and changes nothing. Nothing is written to the registry. */
int OS_API os_set_wanted_lang(int lang) OS_NOTHROW;

/* ==== Return-code texts and small services =========================================== */

/* Writes the text of code into text: a layer code (os_rc_is_layer_code) from the catalog
   "yosifs_msg" in language lang (loaded on first use), any other code from the system's
   message table (English for lang 1 on a non-English system, else the user's language).
   text must hold 512 bytes; a longer catalog text is cut at a character. Never fails: a missing
   catalog or message gives a text saying so; a system code without a text leaves the buffer
   as it was. Serialized by a process-wide lock; safe before os_init_yos_ifs and after
   os_shutdown_yos_ifs. */
void OS_API os_get_ret_code_string(int code, char *text, int lang) OS_NOTHROW;

/* Releases an argument vector of os_convert_cmdline_to_argv: the first *count entries and
   the array (all malloc'd), then sets *count to 0 and *vector to null. Null pointers at any
   level are accepted. */
void OS_API os_free_cmdline_argc_argv(int *count, char ***vector) OS_NOTHROW;

/* The same with the count passed by value. */
void OS_API os_free_cmdline_argv(int count, char ***vector) OS_NOTHROW;

/* The runtime's asctime, ctime, gmtime and localtime. Results point into the runtime's
   per-thread buffers, valid until the thread's next call of the same family; the ctime and
   time conversions give null for a time the runtime cannot represent. Do not free them. */
char *OS_API os_asctime(const struct tm *t) OS_NOTHROW;
char *OS_API os_ctime32(const __time32_t *t) OS_NOTHROW;
char *OS_API os_ctime64(const __time64_t *t) OS_NOTHROW;
struct tm *OS_API os_gmtime32(const __time32_t *t) OS_NOTHROW;
struct tm *OS_API os_gmtime64(const __time64_t *t) OS_NOTHROW;
struct tm *OS_API os_localtime32(const __time32_t *t) OS_NOTHROW;
struct tm *OS_API os_localtime64(const __time64_t *t) OS_NOTHROW;

/* The runtime's per-thread pseudo-random sequence: os_srand seeds the calling thread's
   sequence, os_rand gives its next value, 0 to 32767. An unseeded thread starts from 1. */
void OS_API os_srand(unsigned seed) OS_NOTHROW;
int OS_API os_rand(void) OS_NOTHROW;

/* ==== Operating-system language ====================================================== */

/* Language ids of the layer's messages. */
#define OS_LANG_ENGLISH          1
#define OS_LANG_REQUEST_OS       2   /* request code: the operating system's language */
#define OS_LANG_JAPANESE         3
#define OS_LANG_KOREAN           4
#define OS_LANG_TRAD_CHINESE     5
#define OS_LANG_SIMP_CHINESE     6
#define OS_LANG_FRENCH           7
#define OS_LANG_GERMAN           8
#define OS_LANG_ITALIAN          9
#define OS_LANG_BRAZ_PORTUGUESE 10
#define OS_LANG_SPANISH         11
#define OS_LANG_REQUEST_WANTED  12   /* request code: the wanted language */

/* The language id of the system default language identifier; English for any identifier
   without a message language of its own. Asks the system on every call. */
int OS_API os_get_os_lang(void) OS_NOTHROW;

/* ==== OS identification ============================================================== */

/* OS type ids: stored and exchanged by callers, so their values never change. Family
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
#define OS_TYPE_UNIX      12   /* family: types 5 to 11 */
#define OS_TYPE_WIN32     13   /* family: types 2, 3 and 16 to 23 */
#define OS_TYPE_WINDOWS   14   /* family: WIN16 and WIN32 */
#define OS_TYPE_ALL       15   /* family: every single system */
#define OS_TYPE_WIN98     16
#define OS_TYPE_WIN2000   17
#define OS_TYPE_WINXP     18
#define OS_TYPE_WIN2003   19
#define OS_TYPE_VISTA     20
#define OS_TYPE_WIN7      21
#define OS_TYPE_WIN2008   22
#define OS_TYPE_WIN2008R2 23

/* The name of an OS type ("Unknown", "WIN32", "Windows 2008 R2", ...), or null above 23.
   The text is constant. */
const char *OS_API os_get_os_str_from_type(unsigned type) OS_NOTHROW;

/* The OS type whose name equals name ignoring case; 0 for null, empty or unknown names. */
unsigned OS_API os_get_os_type_from_str(const char *name) OS_NOTHROW;

/* 1 when type belongs to family (every bit of its mask is in the family's), else 0; 0 for
   type 0 and for ids above 23. Every type is a sub-type of itself. */
int OS_API os_is_sub_type(unsigned type, unsigned family) OS_NOTHROW;

/* The OS type of the running Windows system, detected once (13, "WIN32", for systems after
   Windows 7 / 2008 R2); 0 when the version cannot be read. */
unsigned OS_API os_get_current_os_type(void) OS_NOTHROW;

/* The running system's "major.minor" version text, such as "6.1"; empty when detection
   failed. The text is static. */
const char *OS_API os_get_current_os_version(void) OS_NOTHROW;

/* ==== Time of day ==================================================================== */

/* Seconds and microseconds since 1970, laid out like the POSIX timeval. */
typedef struct os_timeval {
    int32_t tv_sec;
    int32_t tv_usec;   /* 0 to 999999 */
} os_timeval;

/* The time of day into *tv: from the VMware host when os_vmw_is_supported() is 1, else from
   os_double_gettimeofday(). tz is ignored; a null tv is left alone. Returns 0; a failed
   source gives 0 seconds and 0 microseconds. */
int OS_API os_gettimeofday(os_timeval *tv, void *tz) OS_NOTHROW;

/* Seconds since 1970 with microsecond or finer resolution. Uses the performance counter
   while it agrees with the coarse clock (system clock or VMware host time) within 0.2 s and
   abandons it for the process once it does not, or when the registry value
   HKLM\SOFTWARE\Orvandel\Debug\TickCountOnly is "1". Never less than an earlier counter
   result. -1 when the coarse clock fails and no earlier result exists. */
double OS_API os_double_gettimeofday(void) OS_NOTHROW;

/* Milliseconds since os_init_yos_ifs, rounded; before it, milliseconds since 1970 cut to
   32 bits. */
int OS_API os_millisec_from_start_of_run(void) OS_NOTHROW;

/* When TZ is set, replaces it with the fixed offset in force now, as "GMT+hh:mm:ss" (hours
   west of UTC, like TZ itself), so later conversions ignore daylight-saving rules. Does
   nothing when TZ is not set. The historical spelling is the exported name. */
void OS_API os_set_time_zoon_accordingly(void) OS_NOTHROW;

/* 1 when the time comes from the VMware host: the backdoor answers and the agent attributes
   file (config\o_agent_attribs.cfg one or two levels above the layer's module directory)
   does not set [General] VmWareTimeSupport to "false". Decided once per process. */
int OS_API os_vmw_is_supported(void) OS_NOTHROW;

/* ==== Registry access ================================================================ */

struct HKEY__;   /* HKEY */

/* Reads value_name of sub_key under root into buf (size bytes) as stored; REG_EXPAND_SZ
   values are expanded. buf is emptied first and on every failure. OS_RC_SUCCESS;
   OS_RC_INVALID_ARG (null buf, size <= 0); OS_RC_VALUE_TOO_LONG (does not fit, or expands
   to nothing); OS_RC_REG_OPEN (key or value unreadable). */
int32_t OS_API os_get_registry_value_by_key(struct HKEY__ *root, const char *sub_key,
                                             const char *value_name, char *buf, int size) OS_NOTHROW;

/* The same for a value named "ROOT\\key\\path\\value", ROOT one of HKEY_CLASSES_ROOT,
   HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
   HKEY_CURRENT_CONFIG, HKEY_DYN_DATA (exact case). A path without a key between root and
   value is OS_RC_REG_OPEN. */
int32_t OS_API os_get_registry_value_by_full_path(const char *full_path, char *buf, int size) OS_NOTHROW;

/* Creates sub_key under root (with any missing keys above it) and writes size bytes of data
   as value_name of type type (string sizes include the terminator). OS_RC_SUCCESS;
   OS_RC_INVALID_ARG (null data, size <= 0); OS_RC_REG_ACCESS (access denied);
   OS_RC_REG_CREATE (key not created); OS_RC_REG_WRITE (value not written). */
int32_t OS_API os_set_registry_value_by_key(struct HKEY__ *root, const char *sub_key,
                                             const char *value_name, const void *data,
                                             int size, unsigned type) OS_NOTHROW;

/* Deletes sub_key (which must have no subkeys) under root. OS_RC_SUCCESS;
   OS_RC_REG_ACCESS (access denied); OS_RC_REG_CREATE otherwise. */
int32_t OS_API os_delete_registry_key(struct HKEY__ *root, const char *sub_key) OS_NOTHROW;

/* ==== Layer initialisation and shutdown ============================================== */

/* Sets up the layer once per process: the module name that the module-directory queries
   resolve (when module_name is not null: its first 124 characters; else "yosifs32.dll"
   stays), the locale and character state, the escape decoder's table, the return-code lock,
   the time base, the calling thread's random sequence and the unique-name counter. Call it
   early on the main thread. Returns 0 when the layer was initialised before in this process
   (even if shut down since), doing nothing; OS_RC_SUCCESS after the first initialisation. */
int OS_API os_init_yos_ifs(const char *module_name) OS_NOTHROW;

/* Deletes the return-code lock and releases the layer's message catalog. Does nothing when
   the layer is not initialised; the layer cannot be initialised again afterwards. */
void OS_API os_shutdown_yos_ifs(void) OS_NOTHROW;

/* ==== Command line and disk space ==================================================== */

/* Splits cmdline into a malloc'd vector of 1000 slots: slot 0 holds the full path of the
   layer's module (os_get_module_file_name), the arguments follow, and the slot after the
   last is null. Arguments are separated by space characters (os_is_char_space); a double
   quote may open an argument where one begins and must close it before a space or the end
   ("" is an empty argument); there is no escape character, so backslashes are ordinary.
   Double-byte characters are walked whole. On success *argc is the number of entries
   (slot 0 included) and the caller frees the vector with os_free_cmdline_argc_argv.
   OS_RC_SUCCESS (a null or empty line gives slot 0 alone); OS_RC_BAD_QUOTE for a quote
   inside a token, text right after a closing quote, or an unclosed quote; OS_RC_TOO_MANY_ARGS
   beyond 998 arguments; OS_RC_NO_MEMORY; OS_RC_INVALID_ARG for a null argc or argv. After a
   failure *argc is 0 and *argv null. */
int32_t OS_API os_convert_cmdline_to_argv(const char *cmdline, unsigned *argc, char ***argv) OS_NOTHROW;

/* Free space of the drive of path (an absolute path with a drive letter, "C:" or longer) in
   units of 1000 bytes: all free bytes of the drive, not only those the caller's quota
   allows. More than INT_MAX units give INT_MAX. -1 for a null, relative or UNC path, or a
   failed query. */
int OS_API os_get_free_disk_space(const char *path) OS_NOTHROW;

/* The directory of the loaded module module_name (as os_get_my_module_dir_name; null: the
   executable) in its long form (no 8.3 short names) into out (2048 bytes); the directory
   unchanged when it has no long form. 0, or -1 when the directory cannot be found or out is
   null. */
int OS_API os_get_my_module_long_dir_name(const char *module_name, char *out) OS_NOTHROW;

/* The runtime's _itoa of value in radix (2 to 36) into buf, which must hold 33 bytes;
   another radix gives "". Returns buf; null for a null buf. */
char *OS_API os_itoa(int value, char *buf, int radix) OS_NOTHROW;

/* The runtime's _ltoa of value in radix 10 into buf (12 bytes). Returns buf; null for a
   null buf. */
char *OS_API os_ltoa(long value, char *buf) OS_NOTHROW;

/* Sleeps milliseconds and returns OS_RC_SUCCESS: -1 (INFINITE) waits forever, any other
   negative time as 0. */
int32_t OS_API os_sleep(int milliseconds) OS_NOTHROW;

/* ==== Message boxes ================================================================== */

struct HWND__;   /* HWND */

/* MessageBoxA(window, text, caption, type) and its result, until the process names a
   no-pop-ups file (os_setnopopups). From then on no box is shown: text and a line feed go
   to that file, which the process's first such message empties and later ones append to
   (also after another file is named); caption and type are not used. Redirected results:
   OS_RC_SUCCESS, OS_RC_CANNOT_OPEN_OUTPUT when the file cannot be opened, or
   OS_RC_DISK_FULL when the line cannot be written whole (the message is lost). A null text writes an empty line. */
int OS_API os_messagebox(struct HWND__ *window, const char *text, const char *caption,
                         unsigned type) OS_NOTHROW;

/* Sends every later os_messagebox of the process to the file path (at most 2047 bytes),
   for the life of the process. Its directory is created when missing. OS_RC_SUCCESS;
   OS_RC_BAD_DIR_NAME for a null, invalid or over-long path; a code of os_mkdir when the
   directory cannot be made; OS_RC_DIR_NOT_WRITABLE when it is not writable. */
int OS_API os_setnopopups(const char *path) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_ENV_H */

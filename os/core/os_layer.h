/*
 * launchwick: the portable OS layer.
 *
 * Narrow strings are in the process's ANSI code page and may hold double-byte characters.
 * Most functions return a status code of os_status.h; predicates return 1 or 0. Path
 * buffers are 2048 bytes unless a function says otherwise. A heap result belongs to the
 * caller until it is handed to the release function named beside it.
 */
#ifndef LAUNCHWICK_OS_LAYER_H
#define LAUNCHWICK_OS_LAYER_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "os/core/os_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Character state and multibyte primitives ======================================= */

/* Character-set type, set by os_setlocale: 0 English system, 1 single-byte, 2 double-byte.
   It decides the multibyte path of os_stricmp and of the directory and message functions
   (multibyte when > 1); the other string functions follow os_is_dbcs_on(). */
#if defined(LAUNCHWICK_BUILDING)
extern int xeOsCharsetType;
extern int xeOsCharsetType_unix;
#else
__declspec(dllimport) extern int xeOsCharsetType;
/* Exported for other programs; the library never reads or writes it. */
__declspec(dllimport) extern int xeOsCharsetType_unix;
#endif

/* Kinds reported by os_char_len_set_cs_type and os_mblen_set_cs_type. */
#define OS_CS_KIND_SINGLE 2
#define OS_CS_KIND_MULTI  4

/* setlocale(category, locale), result unchanged (null when the locale is refused); then
   re-derives the character state from the system (OS language, double-byte metric) and
   from the locale now in force (case folding, space and printable tables, lead bytes).
   Call it once at start-up (os_init_yos_ifs does, with LC_ALL and "") before other
   threads use the string functions. */
char *__cdecl os_setlocale(int category, const char *locale);

/* The system's double-byte metric as stored (non-zero: multibyte string paths). */
int __cdecl os_is_dbcs_on(void);

/* 1 when the double-byte metric is non-zero, else 0. */
int __cdecl os_get_encoding_method(void);

/* Length of the character at p within n bytes in the current locale, whatever the
   double-byte metric: 0 for null p, n == 0 or the terminator; 2 for a valid double-byte
   character; -1 for a broken or cut pair or a byte that is no character; else 1. */
int __cdecl os_mblen(const char *p, int n);

/* The step to the next character: 1 on a single-byte system, else os_mblen when positive,
   else 1. Never below 1, so walks always advance. */
int __cdecl os_char_len(const char *p, int n);

/* As os_char_len; *kind becomes OS_CS_KIND_SINGLE or OS_CS_KIND_MULTI. */
int __cdecl os_char_len_set_cs_type(const char *p, int n, int *kind);

/* Single-byte system: 1 and OS_CS_KIND_SINGLE, even at the terminator. Otherwise
   OS_CS_KIND_MULTI and os_mblen unchanged (0 or -1 possible). */
int __cdecl os_mblen_set_cs_type(const char *p, int n, int *kind);

/* -1 when pos is the lead byte (trail byte) of a double-byte character of s, found by
   walking s from its start; 0 otherwise, for null pointers and on single-byte systems. */
int __cdecl os_is_point_to_lead_byte(const char *s, const char *pos);
int __cdecl os_is_point_to_trail_byte(const char *s, const char *pos);

/* 1 when the low 8 bits of byte lie in 0x40..0xFC except 0x7F, else 0 (fixed range). */
int __cdecl os_canbe_trail_byte(int byte);

/* The next character by the system ANSI code page's lead bytes (a lead byte counts with
   its follower only when that lies in the os_canbe_trail_byte range). On the terminator
   it returns the address after it. Null for null p. */
char *__cdecl os_csinc(const char *p);

/* Up to count characters on as os_csinc, stopping at the terminator. Null for null p. */
char *__cdecl os_csninc(const char *p, unsigned count);

/* ==== String operations ============================================================== */

/* ==== Character classes ============================================================== */

/* ==== Numeric conversions ============================================================ */

/* ==== Identifiers and text layout ==================================================== */

/* ==== Network path translation ======================================================= */

/* ==== Directory, file and module names =============================================== */

/* The working directory into out (2048 bytes); GetCurrentDirectoryA's result (the length,
   the size needed when larger than 2048, or 0 on failure); 0 for a null out. */
uint32_t __cdecl os_get_working_dir(char *out);

/* Copies path into out (which must hold it) and cuts it at its last backslash, keeping the
   backslash after a drive colon: "C:\f" gives "C:\", "d\s\f" gives "d\s", "\f" gives
   "". Returns out, or null for a null argument or a path without backslash. */
char *__cdecl os_get_dir_name(const char *path, char *out);

/* Pointer into path at its file name: path itself when it has no backslash, null when it
   ends in one or is null. */
char *__cdecl os_extract_file_name(const char *path);

/* The directory of the layer's module (named at initialisation, "yosifs32.dll" by default;
   when no such module is loaded, the process's executable) into out (2048 bytes). Returns
   out, or null for a null out or a failure. */
char *__cdecl os_get_module_dir_name(char *out);

/* The full path of the layer's module (as above) into out (2048 bytes). Returns out when
   full is non-zero, else a pointer into out at the file name; null for a null out. */
char *__cdecl os_get_module_file_name(char *out, int full);

/* The directory of the loaded module module_name (null: the process's executable; a name
   that is not loaded also gives the executable) into out of out_len bytes. 0 on success;
   -1 when the path is missing, does not fit, or has no backslash. */
int __cdecl os_get_my_module_dir_name(const char *module_name, char *out, int out_len);

/* ==== Path names and validation ====================================================== */

/* 1 for "\\..." and for a letter followed by ':'; 0 otherwise ("\dir" included). */
int __cdecl os_is_absolute_path_name(const char *path);

/* 1 when path starts with two backslashes, else 0. */
int __cdecl os_is_unc_path(const char *path);

/* ==== File and directory status ====================================================== */

struct _stat32;

/* 1 when name is a regular file (not a directory), else 0. */
int __cdecl os_is_file_exist(const char *name);

/* 0 unless name is a regular file; then 1 when mode is 0 or _access(name, mode) allows it
   (2 write, 4 read, 6 both), else 0. */
int __cdecl os_is_file_mode(const char *name, int mode);

/* The runtime's _stat32 of path into *status: a trailing backslash is ignored, and a bare
   drive ("C:") or share root ("\\server\share") asks about its root. 0, or -1 on a
   failure or a null or empty argument. */
int __cdecl os_stat(const char *path, struct _stat32 *status);

/* 1 when path is an existing directory, else 0. */
int __cdecl os_is_dir_exist(const char *path);

/* 0 unless path is an existing directory; then 1 when mode is 0 or _access allows it
   (a directory refuses write only when it is read-only), else 0. */
int __cdecl os_is_dir_mode(const char *path, int mode);

/* ==== Wanted language ================================================================ */

/* ==== Return-code texts and small services =========================================== */

/* Releases an argument vector of os_convert_cmdline_to_argv: the first *count entries and
   the array (all malloc'd), then sets *count to 0 and *vector to null. Null pointers at any
   level are accepted. */
void __cdecl os_free_cmdline_argc_argv(int *count, char ***vector);

/* The same with the count passed by value. */
void __cdecl os_free_cmdline_argv(int count, char ***vector);

/* The runtime's asctime, ctime, gmtime and localtime. Results point into the runtime's
   per-thread buffers, valid until the thread's next call of the same family; the ctime and
   time conversions give null for a time the runtime cannot represent. Do not free them. */
char *__cdecl os_asctime(const struct tm *t);
char *__cdecl os_ctime32(const __time32_t *t);
char *__cdecl os_ctime64(const __time64_t *t);
struct tm *__cdecl os_gmtime32(const __time32_t *t);
struct tm *__cdecl os_gmtime64(const __time64_t *t);
struct tm *__cdecl os_localtime32(const __time32_t *t);
struct tm *__cdecl os_localtime64(const __time64_t *t);

/* The runtime's per-thread pseudo-random sequence: os_srand seeds the calling thread's
   sequence, os_rand gives its next value, 0 to 32767. An unseeded thread starts from 1. */
void __cdecl os_srand(unsigned seed);
int __cdecl os_rand(void);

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
int __cdecl os_get_os_lang(void);

/* ==== OS identification ============================================================== */

/* ==== Time of day ==================================================================== */

/* Seconds and microseconds since 1970, laid out like the POSIX timeval. */
typedef struct os_timeval {
    int32_t tv_sec;
    int32_t tv_usec;   /* 0 to 999999 */
} os_timeval;

/* The time of day into *tv: from the VMware host when os_vmw_is_supported() is 1, else from
   os_double_gettimeofday(). tz is ignored; a null tv is left alone. Returns 0; a failed
   source gives 0 seconds and 0 microseconds. */
int __cdecl os_gettimeofday(os_timeval *tv, void *tz);

/* Seconds since 1970 with microsecond or finer resolution. Uses the performance counter
   while it agrees with the coarse clock (system clock or VMware host time) within 0.2 s and
   abandons it for the process once it does not, or when the registry value
   HKLM\SOFTWARE\Orvandel\Debug\TickCountOnly is "1". Never less than an earlier counter
   result. -1 when the coarse clock fails and no earlier result exists. */
double __cdecl os_double_gettimeofday(void);

/* Milliseconds since os_init_yos_ifs, rounded; before it, milliseconds since 1970 cut to
   32 bits. */
int __cdecl os_millisec_from_start_of_run(void);

/* When TZ is set, replaces it with the fixed offset in force now, as "GMT+hh:mm:ss" (hours
   west of UTC, like TZ itself), so later conversions ignore daylight-saving rules. Does
   nothing when TZ is not set. The historical spelling is the exported name. */
void __cdecl os_set_time_zoon_accordingly(void);

/* 1 when the time comes from the VMware host: the backdoor answers and the agent attributes
   file (config\o_agent_attribs.cfg one or two levels above the layer's module directory)
   does not set [General] VmWareTimeSupport to "false". Decided once per process. */
int __cdecl os_vmw_is_supported(void);

/* ==== Registry access ================================================================ */

struct HKEY__;   /* HKEY */

/* Reads value_name of sub_key under root into buf (size bytes) as stored; REG_EXPAND_SZ
   values are expanded. buf is emptied first and on every failure. OS_RC_SUCCESS;
   OS_RC_INVALID_ARG (null buf, size <= 0); OS_RC_VALUE_TOO_LONG (does not fit, or expands
   to nothing); OS_RC_REG_OPEN (key or value unreadable). */
int32_t __cdecl os_get_registry_value_by_key(struct HKEY__ *root, const char *sub_key,
                                             const char *value_name, char *buf, int size);

/* The same for a value named "ROOT\key\path\value", ROOT one of HKEY_CLASSES_ROOT,
   HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
   HKEY_CURRENT_CONFIG, HKEY_DYN_DATA (exact case). A path without a key between root and
   value is OS_RC_REG_OPEN. */
int32_t __cdecl os_get_registry_value_by_full_path(const char *full_path, char *buf, int size);

/* Creates sub_key under root (with any missing keys above it) and writes size bytes of data
   as value_name of type type (string sizes include the terminator). OS_RC_SUCCESS;
   OS_RC_INVALID_ARG (null data, size <= 0); OS_RC_REG_ACCESS (access denied);
   OS_RC_REG_CREATE (key not created); OS_RC_REG_WRITE (value not written). */
int32_t __cdecl os_set_registry_value_by_key(struct HKEY__ *root, const char *sub_key,
                                             const char *value_name, const void *data,
                                             int size, unsigned type);

/* Deletes sub_key (which must have no subkeys) under root. OS_RC_SUCCESS;
   OS_RC_REG_ACCESS (access denied); OS_RC_REG_CREATE otherwise. */
int32_t __cdecl os_delete_registry_key(struct HKEY__ *root, const char *sub_key);

/* ==== Message catalogs =============================================================== */

/* ==== Message formatting ============================================================= */

/* ==== Parameterized string formatting ================================================ */

/* ==== Escaped text encoding ========================================================== */

/* Decodes \n \r \t and \\ of src into dst (dst may be src; the result is never longer). Any
   other backslash stays; double-byte characters are copied whole on a double-byte system. */
void __cdecl os_ascii2binary(const char *src, char *dst);

/* ==== Layer initialisation and shutdown ============================================== */

/* Sets up the layer once per process: the module name that the module-directory queries
   resolve (when module_name is not null: its first 124 characters; else "yosifs32.dll"
   stays), the locale and character state, the escape decoder's table, the return-code lock,
   the time base and the calling thread's random sequence. Call it early on the main thread.
   Returns 0 when the layer was initialised before in this process (even if shut down since),
   doing nothing; OS_RC_SUCCESS after the first initialisation. */
int __cdecl os_init_yos_ifs(const char *module_name);

/* Deletes the return-code lock and releases the layer's message catalog. Does nothing when
   the layer is not initialised; the layer cannot be initialised again afterwards. */
void __cdecl os_shutdown_yos_ifs(void);

#ifdef __cplusplus
}
#endif

#endif /* LAUNCHWICK_OS_LAYER_H */

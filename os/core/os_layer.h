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

/* The string functions below switch on os_is_dbcs_on(): byte functions when it is 0, walks
   by characters of the locale's code page otherwise (a lead byte and the byte after it form
   one character; a lead byte before the terminator ends the text). Searches match only at
   character starts, so a trail byte equal to '\\' is never found as a backslash. A searched
   character ch is a byte or, in multibyte mode, a double-byte code lead*256+trail. The
   fourth int argument of the n-functions is accepted and ignored. Strings must not be null
   unless a function says so. */

/* -1, 0 or 1: unsigned bytes, or character codes in multibyte mode. */
int __cdecl os_strcmp(const char *a, const char *b);

/* strncmp on n bytes, or a character compare limited to n bytes: negative, 0, positive. */
int __cdecl os_strncmp(const char *a, const char *b, int n, int ignored);

/* Case-insensitive compare of up to n bytes (0 when n is 0; a negative n, as in
   os_strncmp, is no limit). Single-byte: the difference
   of the bytes folded by the locale (-255..255). Multibyte: -1, 0 or 1, full-width letters
   folded too. */
int __cdecl os_strnicmp(const char *a, const char *b, int n, int ignored);

/* As os_strnicmp without a limit; multibyte only when xeOsCharsetType is 2. */
int __cdecl os_stricmp(const char *a, const char *b);

/* First / last character ch of s, or null. */
char *__cdecl os_strchr(const char *s, int ch);
char *__cdecl os_strrchr(const char *s, int ch);

/* Byte offset of os_strrchr(s, ch) from s, or -1. */
int __cdecl os_reverse_find(const char *s, int ch);

/* First occurrence of sub in s starting at a character start, or null. */
char *__cdecl os_strstr(const char *s, const char *sub);

/* strtok by characters; the position is kept per thread. */
char *__cdecl os_strtok(char *s, const char *delimiters);

/* First character of s that is one of the characters of set, or null. */
char *__cdecl os_strpbrk(const char *s, const char *set);

/* Last hit of os_strpbrk, searching again after each hit's character; null when none. */
char *__cdecl os_strrpbrk(const char *s, const char *set);

/* Bytes of the leading run of s made of characters of set. */
size_t __cdecl os_strspn(const char *s, const char *set);

/* strlen, or the number of characters in multibyte mode. */
size_t __cdecl os_get_char_count(const char *s);

/* The characters complete within the first n bytes of s (a pair cut by n is not counted);
   in single-byte mode min(n, strlen(s)). */
size_t __cdecl os_get_char_count_in_n_bytes(const char *s, unsigned n);

/* strncat; in multibyte mode whole characters of at most n bytes are appended, after a lone
   lead byte ending dst is dropped. dst is always terminated. Returns dst. */
char *__cdecl os_strncat(char *dst, const char *src, int n, int ignored);

/* strncpy (zero-padded to n bytes); in multibyte mode a pair that would not fit is not
   copied, its place zero-padded. Not terminated when src fills n bytes; n <= 0 writes
   nothing. Returns dst. */
char *__cdecl os_strncpy(char *dst, const char *src, int n, int ignored);

/* Copies src into dst of size bytes, always terminated within them and never ending on a
   split pair; size 0 writes nothing. Returns dst. */
char *__cdecl os_strncpyz(char *dst, const char *src, unsigned size);

/* 1 when the last character of s is the byte ch (low 8 bits), else 0 (0 for ""). */
int __cdecl os_is_last_char(const char *s, int ch);

/* CharLowerA / CharUpperA in place; return s. */
char *__cdecl os_tolower(char *s);
char *__cdecl os_toupper(char *s);

/* Case-insensitive os_strstr: the hit in s, or null (also when sub is longer than s or no
   scratch memory is left). */
char *__cdecl os_strstri(const char *s, const char *sub);

/* A heap copy of s (null when memory is exhausted); release it with os_strdup_free. */
char *__cdecl os_strdup(const char *s);
void __cdecl os_strdup_free(char *p);

/* Writes src to dst with every occurrence of find replaced by replacement (searched as by
   os_strstr, without overlaps). An empty src or find leaves dst empty. The caller sizes
   dst. OS_RC_SUCCESS, or OS_RC_NULL_ARG when any pointer is null. */
int32_t __cdecl os_replace_str(const char *src, char *dst, const char *find,
                               const char *replacement);

/* Joins the non-empty strings of the null-terminated list into dst (size bytes, at least
   1), separated by separator (null: none). An entry that does not fit ends the text with
   "..." when that fits. dst is always terminated. */
void __cdecl os_str_many_to_one(char *dst, unsigned size, const char *const *list,
                                const char *separator);

/* ==== Character classes ============================================================== */

/* Code classifiers: c is a byte or, in multibyte mode, a double-byte code lead*256+trail.
   Non-zero when c is in the class. With os_is_dbcs_on() 0 they are the runtime's classes in
   the current locale; otherwise the code page's classes (single-byte katakana count as
   letters, their symbols as punctuation; ideographs as letters). The two names on one line
   are one function. os_is_sb_print/os_isprint take 0..255 only in single-byte mode. */
int __cdecl os_is_sb_digit(int c);   /* also exported as os_isdigit */
int __cdecl os_isdigit(int c);
int __cdecl os_is_sb_alpha(int c);   /* also exported as os_isalpha */
int __cdecl os_isalpha(int c);
int __cdecl os_is_sb_alnum(int c);   /* also exported as os_isalnum */
int __cdecl os_isalnum(int c);
int __cdecl os_is_sb_punct(int c);   /* also exported as os_ispunct */
int __cdecl os_ispunct(int c);
int __cdecl os_is_sb_print(int c);   /* also exported as os_isprint */
int __cdecl os_isprint(int c);
/* White space: the locale's space table at the low byte, or the code page's space class. */
int __cdecl os_isspace(int c);
/* The space table at the low byte of c, in every mode. */
int __cdecl os_is_sb_space(int c);

/* Character classifiers: the class of the character at p, of which n bytes are available.
   0 for n <= 0, at the terminator and for a broken character in multibyte mode. */
int __cdecl os_is_char_digit(const char *p, int n);
int __cdecl os_is_char_alpha(const char *p, int n);
int __cdecl os_is_char_alnum(const char *p, int n);
int __cdecl os_is_char_punct(const char *p, int n);
int __cdecl os_is_char_print(const char *p, int n);
int __cdecl os_is_char_orv_print(const char *p, int n);
int __cdecl os_is_char_space(const char *p, int n);
/* 1 when the character may stand in a database identifier: a letter, a digit, '_', '#' or
   '$', or in multibyte mode their full-width forms. */
int __cdecl os_is_char_oracle_id(const char *p, int n);

/* 1 when the low byte of c may appear in a DOS / Win32 file name, else 0. */
int __cdecl os_is_dos_char(int c);
int __cdecl os_is_win32_char(int c);

/* ==== Numeric conversions ============================================================ */

/* Decimal text to numbers with strict syntax: len bytes of text (-1: up to the terminator)
   must hold exactly one number, optionally surrounded by spaces (0x20 only; a terminator
   inside len is not a space). *result is preset to the failure value at entry and written
   again only on success. OS_RC_SUCCESS; OS_RC_NOT_A_NUMBER for any other text (empty, only
   spaces, a sign without digits, "0x10"); OS_RC_OUT_OF_RANGE when the number does not fit
   (reported before a syntax error that follows it). The locale plays no part. */

/* Optional '+' or '-'. Failure value INT32_MIN. */
int32_t __cdecl os_convert_to_long(const char *text, int len, int32_t *result);

/* Optional '+' only ("-1" is not a number). Failure value UINT32_MAX. */
int32_t __cdecl os_convert_to_unsigned_long(const char *text, int len, uint32_t *result);

/* Optional '+' or '-'. Failure value INT64_MAX (the largest value). */
int32_t __cdecl os_convert_to_int64_t(const char *text, int len, int64_t *result);

/* Optional '+' only. Failure value UINT64_MAX. */
int32_t __cdecl os_convert_to_unsigned_int64_t(const char *text, int len, uint64_t *result);

/* Sign, digits with an optional decimal separator '.' or ',' (never a group separator),
   optional exponent 'e'/'E' with sign and digits. Evaluated digit by digit in IEEE double
   ("0.3" gives 0.30000000000000004); zero is always +0.0, an underflow keeps the sign
   ("-1e-400" gives -0.0); a magnitude above DBL_MAX is out of range. Failure value
   -DBL_MAX. */
int32_t __cdecl os_convert_to_double(const char *text, int len, double *result);

/* ==== Identifiers and text layout ==================================================== */

/* Identifier of 1 to 63 bytes of a-z, A-Z, 0-9 and '_', not starting with a digit.
   OS_RC_SUCCESS; OS_RC_INVALID_ARG for null text; OS_RC_IDENT_LENGTH; OS_RC_IDENT_BAD_START
   for a leading digit; OS_RC_IDENT_BAD_CHAR for any other byte (a terminator inside len
   included). */
int32_t __cdecl os_is_c_identifier(const char *text, unsigned len);

/* Identifier by characters in the locale: letters and digits of the locale (double-byte
   ones by their wide-character classes), '_' and the full-width low line, not starting
   with a digit; 1 to 63 bytes. An invalid first character (for any reason) gives
   OS_RC_IDENT_BAD_START, a later one OS_RC_IDENT_BAD_CHAR; other results as above. */
int32_t __cdecl os_is_vh_identifier(const char *text, int len);

/* Scans of the n bytes at p (a terminator inside them is an ordinary byte), by characters
   in multibyte mode; white space is isspace, or os_is_char_space per character.
   os_first_non_space / os_last_non_space: the start of the first / last character that is
   not white space, or null. os_last_trim_trailing_space: where a terminator would cut off
   the trailing white space: p when all is white space, null when the last character is
   not. os_last_char: the start of the last character. All give null for null p; the last
   three also for n 0. */
char *__cdecl os_first_non_space(const char *p, unsigned n);
char *__cdecl os_last_non_space(const char *p, unsigned n);
char *__cdecl os_last_trim_trailing_space(const char *p, unsigned n);
char *__cdecl os_last_char(const char *p, unsigned n);

/* Every CR becomes the two characters "\\r" and every LF "\\n"; dst holds up to
   2 * strlen(src) + 1 bytes. OS_RC_SUCCESS, OS_RC_NULL_ARG, OS_RC_NO_MEMORY. */
int32_t __cdecl os_many_lines_2_one_line(const char *src, char *dst);

/* The reverse: "\\r" becomes CR, then "\\n" becomes LF (also where the source had those two
   characters before escaping). dst holds strlen(src) + 1 bytes. Results as above. */
int32_t __cdecl os_one_line_2_many_lines(const char *src, char *dst);

/* Copies src_len bytes to dst (dst_size bytes; not terminated), folding in multibyte mode
   the full-width forms of '"'..'}' and the ideographic space to single bytes. *out_len is
   the number of bytes written. OS_RC_SUCCESS; OS_RC_BUFFER_TOO_SMALL when not all input
   fitted; OS_RC_INVALID_ARG for a null pointer. */
int32_t __cdecl os_mem_mb_to_sb(const char *src, unsigned src_len, char *dst,
                                unsigned dst_size, unsigned *out_len);

/* In place: '\\' becomes '/' for an OS type of the UNIX family, '/' becomes '\\' for any
   other; trail bytes are left alone. Null path does nothing. (The name's spelling is part
   of the interface.) */
void __cdecl os_change_slahses_according_to_os_type(char *path, int os_type);

/* ==== Network path translation ======================================================= */

/* Releases a string of this family and sets *path to null; a null path or *path is ignored. */
void __cdecl os_vhnetpath_free_path(char **path);

/* 1 when path begins with net_dir (without regard to case, except on UNIX-family systems);
   0 otherwise and when either is null or empty. */
int __cdecl os_vhnetpath_is_path_on_net_dir(const char *path, const char *net_dir);

/* *local = a new string holding path as mirrored below a network root ("C:\\d\\f" gives
   "C\\d\\f", "\\\\srv\\s\\f" gives "\\srv\\s\\f", anything else stays) with the separators of
   OS type os_type. *local is null on failure. OS_RC_SUCCESS; OS_RC_INVALID_ARG (null or
   empty path, null local); OS_RC_NO_MEMORY. */
int32_t __cdecl os_vhnetpath_translate_net_path_to_local_path(const char *path, char **local,
                                                              int os_type);

/* *net_path = a new string: root joined with the mirrored form of path by one separator,
   with the separators of os_type. Results as above (null or empty root too). */
int32_t __cdecl os_vhnetpath_create_net_path(const char *path, const char *root, char **net_path,
                                             int os_type);

/* *location = a new string naming where the file is: its mirrored copy below root when that
   exists, else path itself (separators of the running system). OS_RC_SUCCESS;
   OS_RC_INVALID_ARG; OS_RC_NO_MEMORY; OS_RC_FILE_NOT_FOUND when neither exists. *location is
   set only on success. */
int32_t __cdecl os_vhnetpath_get_file_remote_location(const char *path, const char *root,
                                                      char **location);

/* ==== Directory, file and module names =============================================== */

/* The working directory into out (2048 bytes); GetCurrentDirectoryA's result (the length,
   the size needed when larger than 2048, or 0 on failure); 0 for a null out. */
uint32_t __cdecl os_get_working_dir(char *out);

/* Makes dir the working directory of the whole process. 1 when the working directory is
   now exactly dir (compared without case); a relative dir, or one with a trailing
   separator, may change the directory and still gives 0. 0 for a name that is not valid. */
int __cdecl os_set_working_dir(const char *dir);

/* Copies path into out (which must hold it) and cuts it at its last backslash, keeping the
   backslash after a drive colon: "C:\\f" gives "C:\\", "d\\s\\f" gives "d\\s", "\\f" gives
   "". Returns out, or null for a null argument or a path without backslash. */
char *__cdecl os_get_dir_name(const char *path, char *out);

/* os_get_dir_name by the conventions of OS type type: '/' for the UNIX family, '\'
   otherwise; the drive-colon rule only for the Windows family. */
char *__cdecl os_get_dir_name_by_os(const char *path, char *out, int type);

/* Pointer into path at its file name: path itself when it has no backslash, null when it
   ends in one or is null. */
char *__cdecl os_extract_file_name(const char *path);

/* os_extract_file_name with the separator of OS type type ('/' for the UNIX family). */
char *__cdecl os_extract_file_name_by_os(const char *path, int type);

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

/* One DOS 8.3 name component: at most 8 bytes, or 8, a dot and at most 3; DOS file-name
   characters only; double-byte characters allowed. 1 valid, 0 not (null and "" too). */
int __cdecl os_is_valid_dos_clean_dir(const char *name);

/* One Win32 name component: 1 to 256 bytes of Win32 file-name characters (double-byte
   characters allowed). 1 valid, 0 not. */
int __cdecl os_is_valid_win32_clean_dir(const char *name);

/* A path of DOS components, after an optional "X:\\" prefix of an existing drive. At least
   one component; runs of backslashes are one separator. 1 valid, 0 not. */
int __cdecl os_is_valid_dos_dir_name(const char *path);

/* A path of Win32 components, after an optional "X:\\" prefix of an existing drive or a
   leading "\\\\". At least one component; at most 2047 bytes after the prefix. 1 or 0. */
int __cdecl os_is_valid_win32_dir_name(const char *path);

/* Always 1. */
int __cdecl os_is_valid_unix_dir_name(const char *path);

/* os_is_valid_win32_dir_name. */
int __cdecl os_is_valid_dir_name(const char *path);

/* 1 for "\\\\..." and for a letter followed by ':'; 0 otherwise ("\\dir" included). */
int __cdecl os_is_absolute_path_name(const char *path);

/* 1 when path starts with two backslashes, else 0. */
int __cdecl os_is_unc_path(const char *path);

/* The runtime's _fullpath: rel_path made absolute into abs_path (max_len bytes). Returns
   abs_path, or null when it does not fit, the input is invalid or abs_path is null. */
char *__cdecl os_full_path(char *abs_path, const char *rel_path, int max_len);

/* Splits path into drive, directory (with its trailing backslash), file name and extension
   (with its dot); each output may be null. Outputs hold 3 bytes (drive) and 256 bytes
   (the others). OS_RC_SUCCESS; OS_RC_NULL_ARG for a null path; OS_RC_BUFFER_TOO_SMALL,
   with every output empty, when a wanted part does not fit its buffer. */
int32_t __cdecl os_split_path(const char *path, char *drive, char *dir, char *fname, char *ext);

/* GetDriveTypeA of the root "X:\\" built from the first byte of path (0 to 6). */
int __cdecl os_get_drive_type(const char *path);

/* 1 when the drive of path is a remote drive, else 0 (a UNC path gives 0). */
int __cdecl os_is_network_path(const char *path);

/* 1 when letter (low 8 bits, either case) names a removable, fixed or remote drive. */
int __cdecl os_is_drive(int letter);

/* ==== File and directory status ====================================================== */

struct _stat32;

/* 1 when name is a regular file (not a directory), else 0. */
int __cdecl os_is_file_exist(const char *name);

/* 0 unless name is a regular file; then 1 when mode is 0 or _access(name, mode) allows it
   (2 write, 4 read, 6 both), else 0. */
int __cdecl os_is_file_mode(const char *name, int mode);

/* The runtime's _stat32 of path into *status: a trailing backslash is ignored, and a bare
   drive ("C:") or share root ("\\\\server\\share") asks about its root. 0, or -1 on a
   failure or a null or empty argument. */
int __cdecl os_stat(const char *path, struct _stat32 *status);

/* 1 when path is an existing directory, else 0. */
int __cdecl os_is_dir_exist(const char *path);

/* 0 unless path is an existing directory; then 1 when mode is 0 or _access allows it
   (a directory refuses write only when it is read-only), else 0. */
int __cdecl os_is_dir_mode(const char *path, int mode);

/* ==== Wanted language ================================================================ */

/* The language the layer's messages are wanted in (an OS_LANG_ id): decided once per process
   from the "WantedLanguage" value under HKEY_LOCAL_MACHINE\SOFTWARE\Orvandel, else the
   operating system's language, until os_set_wanted_lang changes it. ini_name is accepted and
   not consulted (callers pass "vhrun.ini"). */
int __cdecl os_get_wanted_lang(const char *ini_name);

/* Makes lang the wanted language and returns 1 when lang is 1 or 3 to 11; otherwise returns 0
   and changes nothing. Nothing is written to the registry. */
int __cdecl os_set_wanted_lang(int lang);

/* ==== Return-code texts and small services =========================================== */

/* Writes the text of code into text: a layer code (os_rc_is_layer_code) from the catalog
   "yosifs_msg" in language lang (loaded on first use), any other code from the system's
   message table (English for lang 1 on a non-English system, else the user's language).
   text must hold 512 bytes; a longer catalog text is cut at a character. Never fails: a missing
   catalog or message gives a text saying so; a system code without a text leaves the buffer
   as it was. Serialized by a process-wide lock; safe before os_init_yos_ifs and after
   os_shutdown_yos_ifs. */
void __cdecl os_get_ret_code_string(int code, char *text, int lang);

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
const char *__cdecl os_get_os_str_from_type(unsigned type);

/* The OS type whose name equals name ignoring case; 0 for null, empty or unknown names. */
unsigned __cdecl os_get_os_type_from_str(const char *name);

/* 1 when type belongs to family (every bit of its mask is in the family's), else 0; 0 for
   type 0 and for ids above 23. Every type is a sub-type of itself. */
int __cdecl os_is_sub_type(unsigned type, unsigned family);

/* The OS type of the running Windows system, detected once (13, "WIN32", for systems after
   Windows 7 / 2008 R2); 0 when the version cannot be read. */
unsigned __cdecl os_get_current_os_type(void);

/* The running system's "major.minor" version text, such as "6.1"; empty when detection
   failed. The text is static. */
const char *__cdecl os_get_current_os_version(void);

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

/* The same for a value named "ROOT\\key\\path\\value", ROOT one of HKEY_CLASSES_ROOT,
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

/* A loaded message catalog. */
typedef struct msg_catalog msg_catalog;

/* Loads a message catalog into *handle (null at entry and on every failure). name is an
   absolute path or a name under the "dat" directory beside the layer module's directory;
   when its last component has no ".", the suffix of language lang is appended (".eng",
   ".jpn", ...; 12 = the wanted language, 2 = the system's), and a missing file falls back
   to name + ".eng". version, unless null or empty, must equal the file's "#VERS=" line.
   Returns OS_RC_SUCCESS or a failure code (OS_RC_CANNOT_OPEN, OS_RC_CAT_*, ...). The caller
   releases the handle with os_free_msgs. */
int32_t __cdecl os_load_msgs(msg_catalog **handle, const char *name, const char *version,
                             int lang);

/* Releases a catalog of os_load_msgs and sets *handle to null, whatever the outcome. A null
   *handle is success; a null handle address or a damaged handle is OS_RC_INVALID_ARG. */
int32_t __cdecl os_free_msgs(msg_catalog **handle);

/* ==== Message formatting ============================================================= */

/* Formats message id of catalog cat with the parameters that follow (in number order, each
   of the type its reference declares) into a new heap string in *text. When name is not
   null, the message's symbolic name must equal it. The two ints are ignored. On failure
   *text holds "os_format_msg error <code>" (or a constant out-of-memory text); release
   *text with os_format_msg_free in every case. Returns a status code. */
int32_t __cdecl os_format_msg(msg_catalog *cat, int id, const char *name, int unused1,
                              int unused2, char **text, ...);

/* os_format_msg with the parameters as a va_list. */
int32_t __cdecl os_vformat_msg(msg_catalog *cat, int id, const char *name, int unused1,
                               int unused2, char **text, va_list args);

/* Releases a text of os_format_msg and sets *text to null (the constant out-of-memory text
   is left alone). OS_RC_INVALID_ARG for a null address, else OS_RC_SUCCESS. */
int32_t __cdecl os_format_msg_free(char **text);

/* ==== Parameterized string formatting ================================================ */

/* Formats hold references to parameters 1 to 9: %N (string), %_N_s (string), %_N_c (int,
   shown as its low byte), %_N_ld (long), %_N_f (double, six decimals), %_N_.Df (double, D
   decimals), %% (a percent sign); %0 shows "[Invalid parameter reference]". The escapes
   \n \r \t and \\ are decoded first. Parameters are passed in number order, and every
   number from 1 to the highest one referenced must be referenced, all references to one
   parameter with the same argument type; any other format is rejected with
   OS_RC_BAD_PARAM_REF (or OS_RC_MALFORMED in the caller-array family) before an argument
   is read. */

/* A parameter record bound to an argument list. */
typedef struct string_params string_params;

/* A new record for args, or null when memory runs out. Released by os_FormatString. */
string_params *__cdecl os_InitStringParams(va_list args);

/* Fetches the parameters of format into rec and stores the formatted length in *length
   (exact without escapes; one more per escape the decoding shortens). */
int32_t __cdecl os_ftGetMessageLength(const char *format, string_params *rec, int *length);

/* Writes at most limit bytes of the result and a NUL to out (limit + 1 bytes), then
   releases rec. On a rejected format, out holds an error text and the result is
   OS_RC_BAD_PARAM_REF. */
int32_t __cdecl os_FormatString(const char *format, char *out, string_params *rec, unsigned limit);

/* Format into out (limit + 1 bytes); returns the string length of out, or 0 with out
   untouched for a null format or when memory runs out. */
int __cdecl os_vFormatParameterizedString(const char *format, char *out, va_list args, int limit);
int __cdecl os_FormatParameterizedString(const char *format, char *out, int limit, ...);

/* The same with the format loaded from string resource id of module (at most 1023
   characters used; a missing resource formats as the empty text). */
struct HINSTANCE__;   /* HINSTANCE, HMODULE */
int __cdecl LoadParameterizedString(struct HINSTANCE__ *module, unsigned int id, char *out,
                                    int limit, ...);

/* Caller-array family, called in this order with the same format. values and lengths hold
   9 entries each (index 0 for parameter 1). Step 1 fetches the parameters: strings as
   pointers with their size including the NUL, numbers as their addresses in args (4, 8 or
   1 bytes); *count becomes the highest parameter number. Step 2 converts numbers into the
   buffer numbers (the caller sizes it) and returns the result length, or -1 for a rejected
   format. Step 3 writes the result to out, which must hold that length + 1 bytes. Steps 1
   and 3 return OS_RC_SUCCESS or OS_RC_MALFORMED; parameter 0 is rejected here. */
int32_t __cdecl os_StartFormatString(const char *format, va_list args, char **values,
                                     short *lengths, int *count);
int __cdecl os_FormatParamsAndCalculateMessageLength(const char *format, char *numbers,
                                                     char **values, short *lengths);
int32_t __cdecl os_FinishFormatString(const char *format, char **values, short *lengths, char *out);

/* ==== Escaped text encoding ========================================================== */

/* Printable text of src_len bytes of src into dst (dst_size + 1 bytes): printable characters
   and double-byte characters as they are, CR, LF and tab as \r \n \t, every other byte as
   \xNN; stops where the next item would not fit. The backslash itself is not escaped. */
void __cdecl os_binary2ascii(const char *src, int src_len, char *dst, int dst_size);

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

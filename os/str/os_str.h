/**
 * @file
 * launchwick OS layer, strings and characters: character state, multibyte primitives,
 * string operations, character classes, numeric conversions, identifiers and text layout.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_STR_H
#define LAUNCHWICK_OS_STR_H

#include <stddef.h>
#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== Character state and multibyte primitives ======================================= */

/** Character-set type, set by os_setlocale: 0 English system, 1 single-byte, 2 double-byte.
   It decides the multibyte path of os_stricmp and of the directory and message functions
   (multibyte when > 1); the other string functions follow os_is_dbcs_on(). */
OS_DATA int xeOsCharsetType;
/** Exported for other programs; the library never reads or writes it. */
OS_DATA int xeOsCharsetType_unix;

/**@{*/
/** Kinds reported by os_char_len_set_cs_type and os_mblen_set_cs_type. */
#define OS_CS_KIND_SINGLE 2
#define OS_CS_KIND_MULTI  4
/**@}*/

/** setlocale(category, locale), result unchanged (null when the locale is refused); then
   re-derives the character state from the system (OS language, double-byte metric) and
   from the locale now in force (case folding, space and printable tables, lead bytes).
   Call it once at start-up (os_init_yos_ifs does, with LC_ALL and "") before other
   threads use the string functions. */
char *OS_API os_setlocale(int category, const char *locale) OS_NOTHROW;

/** The system's double-byte metric as stored (non-zero: multibyte string paths). */
int OS_API os_is_dbcs_on(void) OS_NOTHROW;

/** 1 when the double-byte metric is non-zero, else 0. */
int OS_API os_get_encoding_method(void) OS_NOTHROW;

/** Length of the character at p within n bytes in the current locale, whatever the
   double-byte metric: 0 for null p, n == 0 or the terminator; 2 for a valid double-byte
   character; -1 for a broken or cut pair or a byte that is no character; else 1. */
int OS_API os_mblen(const char *p, int n) OS_NOTHROW;

/** The step to the next character: 1 on a single-byte system, else os_mblen when positive,
   else 1. Never below 1, so walks always advance. */
int OS_API os_char_len(const char *p, int n) OS_NOTHROW;

/** As os_char_len; *kind becomes OS_CS_KIND_SINGLE or OS_CS_KIND_MULTI. */
int OS_API os_char_len_set_cs_type(const char *p, int n, int *kind) OS_NOTHROW;

/** Single-byte system: 1 and OS_CS_KIND_SINGLE, even at the terminator. Otherwise
   OS_CS_KIND_MULTI and os_mblen unchanged (0 or -1 possible). */
int OS_API os_mblen_set_cs_type(const char *p, int n, int *kind) OS_NOTHROW;

/**@{*/
/** -1 when pos is the lead byte (trail byte) of a double-byte character of s, found by
   walking s from its start; 0 otherwise, for null pointers and on single-byte systems. */
int OS_API os_is_point_to_lead_byte(const char *s, const char *pos) OS_NOTHROW;
int OS_API os_is_point_to_trail_byte(const char *s, const char *pos) OS_NOTHROW;
/**@}*/

/** 1 when the low 8 bits of byte lie in 0x40..0xFC except 0x7F, else 0 (fixed range). */
int OS_API os_canbe_trail_byte(int byte) OS_NOTHROW;

/** The next character by the system ANSI code page's lead bytes (a lead byte counts with
   its follower only when that lies in the os_canbe_trail_byte range). On the terminator
   it returns the address after it. Null for null p. */
char *OS_API os_csinc(const char *p) OS_NOTHROW;

/** Up to count characters on as os_csinc, stopping at the terminator. Null for null p. */
char *OS_API os_csninc(const char *p, unsigned count) OS_NOTHROW;

/* ==== String operations ============================================================== */

/* The string functions below switch on os_is_dbcs_on(): byte functions when it is 0, walks
   by characters of the locale's code page otherwise (a lead byte and the byte after it form
   one character; a lead byte before the terminator ends the text). Searches match only at
   character starts, so a trail byte equal to '\\' is never found as a backslash. A searched
   character ch is a byte or, in multibyte mode, a double-byte code lead*256+trail. The
   fourth int argument of the n-functions is accepted and ignored. Strings must not be null
   unless a function says so. */

/** -1, 0 or 1: unsigned bytes, or character codes in multibyte mode. */
int OS_API os_strcmp(const char *a, const char *b) OS_NOTHROW;

/** strncmp on n bytes, or a character compare limited to n bytes: negative, 0, positive. */
int OS_API os_strncmp(const char *a, const char *b, int n, int ignored) OS_NOTHROW;

/** Case-insensitive compare of up to n bytes (0 when n is 0; a negative n, as in
   os_strncmp, is no limit). Single-byte: the difference
   of the bytes folded by the locale (-255..255). Multibyte: -1, 0 or 1, full-width letters
   folded too. */
int OS_API os_strnicmp(const char *a, const char *b, int n, int ignored) OS_NOTHROW;

/** As os_strnicmp without a limit; multibyte only when xeOsCharsetType is 2. */
int OS_API os_stricmp(const char *a, const char *b) OS_NOTHROW;

/**@{*/
/** First / last character ch of s, or null. */
char *OS_API os_strchr(const char *s, int ch) OS_NOTHROW;
char *OS_API os_strrchr(const char *s, int ch) OS_NOTHROW;
/**@}*/

/** Byte offset of os_strrchr(s, ch) from s, or -1. */
int OS_API os_reverse_find(const char *s, int ch) OS_NOTHROW;

/** First occurrence of sub in s starting at a character start, or null. */
char *OS_API os_strstr(const char *s, const char *sub) OS_NOTHROW;

/** strtok by characters; the position is kept per thread. */
char *OS_API os_strtok(char *s, const char *delimiters) OS_NOTHROW;

/** First character of s that is one of the characters of set, or null. */
char *OS_API os_strpbrk(const char *s, const char *set) OS_NOTHROW;

/** Last hit of os_strpbrk, searching again after each hit's character; null when none. */
char *OS_API os_strrpbrk(const char *s, const char *set) OS_NOTHROW;

/** Bytes of the leading run of s made of characters of set. */
size_t OS_API os_strspn(const char *s, const char *set) OS_NOTHROW;

/** strlen, or the number of characters in multibyte mode. */
size_t OS_API os_get_char_count(const char *s) OS_NOTHROW;

/** The characters complete within the first n bytes of s (a pair cut by n is not counted);
   in single-byte mode min(n, strlen(s)). */
size_t OS_API os_get_char_count_in_n_bytes(const char *s, unsigned n) OS_NOTHROW;

/** strncat; in multibyte mode whole characters of at most n bytes are appended, after a lone
   lead byte ending dst is dropped. dst is always terminated; a negative n writes nothing.
   Returns dst. */
char *OS_API os_strncat(char *dst, const char *src, int n, int ignored) OS_NOTHROW;

/** strncpy (zero-padded to n bytes); in multibyte mode a pair that would not fit is not
   copied, its place zero-padded. Not terminated when src fills n bytes; n <= 0 writes
   nothing. Returns dst. */
char *OS_API os_strncpy(char *dst, const char *src, int n, int ignored) OS_NOTHROW;

/** Copies src into dst of size bytes, always terminated within them and never ending on a
   split pair; size 0, or a size above INT_MAX (a negative int passed as unsigned), writes
   nothing. Returns dst. */
char *OS_API os_strncpyz(char *dst, const char *src, unsigned size) OS_NOTHROW;

/** 1 when the last character of s is the byte ch (low 8 bits), else 0 (0 for ""). */
int OS_API os_is_last_char(const char *s, int ch) OS_NOTHROW;

/**@{*/
/** CharLowerA / CharUpperA in place; return s. */
char *OS_API os_tolower(char *s) OS_NOTHROW;
char *OS_API os_toupper(char *s) OS_NOTHROW;
/**@}*/

/** Case-insensitive os_strstr: the hit in s, or null (also when sub is longer than s or no
   scratch memory is left). */
char *OS_API os_strstri(const char *s, const char *sub) OS_NOTHROW;

/**@{*/
/** A heap copy of s (null when memory is exhausted); release it with os_strdup_free. */
char *OS_API os_strdup(const char *s) OS_NOTHROW;
void OS_API os_strdup_free(char *p) OS_NOTHROW;
/**@}*/

/** Writes src to dst with every occurrence of find replaced by replacement (searched as by
   os_strstr, without overlaps). An empty src or find leaves dst empty. The caller sizes
   dst. OS_RC_SUCCESS, or OS_RC_NULL_ARG when any pointer is null. */
int32_t OS_API os_replace_str(const char *src, char *dst, const char *find,
                               const char *replacement) OS_NOTHROW;

/** Joins the non-empty strings of the null-terminated list into dst (size bytes, at least
   1), separated by separator (null: none). An entry that does not fit ends the text with
   "..." when that fits. dst is always terminated; size 0 or above INT_MAX writes nothing. */
void OS_API os_str_many_to_one(char *dst, unsigned size, const char *const *list,
                                const char *separator) OS_NOTHROW;

/* ==== Character classes ============================================================== */

/**@{*/
/** Code classifiers: c is a byte or, in multibyte mode, a double-byte code lead*256+trail.
   Non-zero when c is in the class. With os_is_dbcs_on() 0 they are the runtime's classes in
   the current locale; otherwise the code page's classes (single-byte katakana count as
   letters, their symbols as punctuation; ideographs as letters). The two names on one line
   are one function. os_is_sb_print/os_isprint take 0..255 only in single-byte mode. */
int OS_API os_is_sb_digit(int c) OS_NOTHROW;   /**< also exported as os_isdigit */
int OS_API os_isdigit(int c) OS_NOTHROW;
int OS_API os_is_sb_alpha(int c) OS_NOTHROW;   /**< also exported as os_isalpha */
int OS_API os_isalpha(int c) OS_NOTHROW;
int OS_API os_is_sb_alnum(int c) OS_NOTHROW;   /**< also exported as os_isalnum */
int OS_API os_isalnum(int c) OS_NOTHROW;
int OS_API os_is_sb_punct(int c) OS_NOTHROW;   /**< also exported as os_ispunct */
int OS_API os_ispunct(int c) OS_NOTHROW;
int OS_API os_is_sb_print(int c) OS_NOTHROW;   /**< also exported as os_isprint */
int OS_API os_isprint(int c) OS_NOTHROW;
/**@}*/
/** White space: the locale's space table at the low byte, or the code page's space class. */
int OS_API os_isspace(int c) OS_NOTHROW;
/** The space table at the low byte of c, in every mode. */
int OS_API os_is_sb_space(int c) OS_NOTHROW;

/**@{*/
/** Character classifiers: the class of the character at p, of which n bytes are available.
   0 for n <= 0, at the terminator and for a broken character in multibyte mode. */
int OS_API os_is_char_digit(const char *p, int n) OS_NOTHROW;
int OS_API os_is_char_alpha(const char *p, int n) OS_NOTHROW;
int OS_API os_is_char_alnum(const char *p, int n) OS_NOTHROW;
int OS_API os_is_char_punct(const char *p, int n) OS_NOTHROW;
int OS_API os_is_char_print(const char *p, int n) OS_NOTHROW;
int OS_API os_is_char_orv_print(const char *p, int n) OS_NOTHROW;
int OS_API os_is_char_space(const char *p, int n) OS_NOTHROW;
/**@}*/
/** 1 when the character may stand in a database identifier: a letter, a digit, '_', '#' or
   '$', or in multibyte mode their full-width forms. */
int OS_API os_is_char_oracle_id(const char *p, int n) OS_NOTHROW;

/**@{*/
/** 1 when the low byte of c may appear in a DOS / Win32 file name, else 0. */
int OS_API os_is_dos_char(int c) OS_NOTHROW;
int OS_API os_is_win32_char(int c) OS_NOTHROW;
/**@}*/

/* ==== Numeric conversions ============================================================ */

/* Decimal text to numbers with strict syntax: len bytes of text (-1: up to the terminator)
   must hold exactly one number, optionally surrounded by spaces (0x20 only; a terminator
   inside len is not a space). *result is preset to the failure value at entry and written
   again only on success. OS_RC_SUCCESS; OS_RC_NOT_A_NUMBER for any other text (empty, only
   spaces, a sign without digits, "0x10"); OS_RC_OUT_OF_RANGE when the number does not fit
   (reported before a syntax error that follows it). The locale plays no part. */

/** Optional '+' or '-'. Failure value INT32_MIN. */
int32_t OS_API os_convert_to_long(const char *text, int len, int32_t *result) OS_NOTHROW;

/** Optional '+' only ("-1" is not a number). Failure value UINT32_MAX. */
int32_t OS_API os_convert_to_unsigned_long(const char *text, int len, uint32_t *result) OS_NOTHROW;

/** Optional '+' or '-'. Failure value INT64_MAX (the largest value). */
int32_t OS_API os_convert_to_int64_t(const char *text, int len, int64_t *result) OS_NOTHROW;

/** Optional '+' only. Failure value UINT64_MAX. */
int32_t OS_API os_convert_to_unsigned_int64_t(const char *text, int len, uint64_t *result) OS_NOTHROW;

/** Sign, digits with an optional decimal separator '.' or ',' (never a group separator),
   optional exponent 'e'/'E' with sign and digits. Evaluated digit by digit in IEEE double
   ("0.3" gives 0.30000000000000004); zero is always +0.0, an underflow keeps the sign
   ("-1e-400" gives -0.0); a magnitude above DBL_MAX is out of range. Failure value
   -DBL_MAX. */
int32_t OS_API os_convert_to_double(const char *text, int len, double *result) OS_NOTHROW;

/* ==== Identifiers and text layout ==================================================== */

/** Identifier of 1 to 63 bytes of a-z, A-Z, 0-9 and '_', not starting with a digit.
   OS_RC_SUCCESS; OS_RC_INVALID_ARG for null text; OS_RC_IDENT_LENGTH; OS_RC_IDENT_BAD_START
   for a leading digit; OS_RC_IDENT_BAD_CHAR for any other byte (a terminator inside len
   included). */
int32_t OS_API os_is_c_identifier(const char *text, unsigned len) OS_NOTHROW;

/** Identifier by characters in the locale: letters and digits of the locale (double-byte
   ones by their wide-character classes), '_' and the full-width low line, not starting
   with a digit; 1 to 63 bytes. An invalid first character (for any reason) gives
   OS_RC_IDENT_BAD_START, a later one OS_RC_IDENT_BAD_CHAR; other results as above. */
int32_t OS_API os_is_vh_identifier(const char *text, int len) OS_NOTHROW;

/**@{*/
/** Scans of the n bytes at p (a terminator inside them is an ordinary byte), by characters
   in multibyte mode; white space is isspace, or os_is_char_space per character.
   os_first_non_space / os_last_non_space: the start of the first / last character that is
   not white space, or null. os_last_trim_trailing_space: where a terminator would cut off
   the trailing white space: p when all is white space, null when the last character is
   not. os_last_char: the start of the last character. All give null for null p and for n
   above INT_MAX (a negative int passed as unsigned); the last three also for n 0. */
char *OS_API os_first_non_space(const char *p, unsigned n) OS_NOTHROW;
char *OS_API os_last_non_space(const char *p, unsigned n) OS_NOTHROW;
char *OS_API os_last_trim_trailing_space(const char *p, unsigned n) OS_NOTHROW;
char *OS_API os_last_char(const char *p, unsigned n) OS_NOTHROW;
/**@}*/

/** Every CR becomes the two characters "\\r" and every LF "\\n"; dst holds up to
   2 * strlen(src) + 1 bytes. OS_RC_SUCCESS, OS_RC_NULL_ARG, OS_RC_NO_MEMORY. */
int32_t OS_API os_many_lines_2_one_line(const char *src, char *dst) OS_NOTHROW;

/** The reverse: "\\r" becomes CR, then "\\n" becomes LF (also where the source had those two
   characters before escaping). dst holds strlen(src) + 1 bytes. Results as above. */
int32_t OS_API os_one_line_2_many_lines(const char *src, char *dst) OS_NOTHROW;

/** Copies src_len bytes to dst (dst_size bytes; not terminated), folding in multibyte mode
   the full-width forms of '"'..'}' and the ideographic space to single bytes. *out_len is
   the number of bytes written (0 on every failure). OS_RC_SUCCESS; OS_RC_BUFFER_TOO_SMALL
   when not all input fitted; OS_RC_INVALID_ARG for a null pointer or a size above INT_MAX
   (a negative int passed as unsigned), nothing written. */
int32_t OS_API os_mem_mb_to_sb(const char *src, unsigned src_len, char *dst,
                                unsigned dst_size, unsigned *out_len) OS_NOTHROW;

/** In place: '\\' becomes '/' for an OS type of the UNIX family, '/' becomes '\\' for any
   other; trail bytes are left alone. Null path does nothing. (The name's spelling is part
   of the interface.) */
void OS_API os_change_slahses_according_to_os_type(char *path, int os_type) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_STR_H */

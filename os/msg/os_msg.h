/**
 * @file
 * launchwick OS layer, messages and formatting: catalogs, message and parameterized
 * formatting, strings files; with os/msg/codec/os_codec.h, escaped text.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_MSG_H
#define LAUNCHWICK_OS_MSG_H

#include <stdarg.h>
#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/msg/codec/os_codec.h"

OS_BEGIN_DECLS

/* ==== Message catalogs =============================================================== */

/** A loaded message catalog. */
typedef struct msg_catalog msg_catalog;

/** Loads a message catalog into *handle (null at entry and on every failure). name is an
   absolute path or a name under the "dat" directory beside the layer module's directory;
   when its last component has no ".", the suffix of language lang is appended (".eng",
   ".jpn", ...; 12 = the wanted language, 2 = the system's), and a missing file falls back
   to name + ".eng". version, unless null or empty, must equal the file's "#VERS=" line.
   Returns OS_RC_SUCCESS or a failure code (OS_RC_CANNOT_OPEN, `OS_RC_CAT_*`, ...). The caller
   releases the handle with os_free_msgs. */
int32_t OS_API os_load_msgs(msg_catalog **handle, const char *name, const char *version,
                             int lang) OS_NOTHROW;

/** Releases a catalog of os_load_msgs and sets *handle to null, whatever the outcome. A null
   *handle is success; a null handle address or a damaged handle is OS_RC_INVALID_ARG. */
int32_t OS_API os_free_msgs(msg_catalog **handle) OS_NOTHROW;

/* ==== Message formatting ============================================================= */

/** Formats message id of catalog cat with the parameters that follow (in number order, each
   of the type its reference declares) into a new heap string in *text. When name is not
   null, the message's symbolic name must equal it. The two ints are ignored. On failure
   *text holds "os_format_msg error <code>" (or a constant out-of-memory text); release
   *text with os_format_msg_free in every case. Returns a status code. */
int32_t OS_API os_format_msg(msg_catalog *cat, int id, const char *name, int unused1,
                              int unused2, char **text, ...) OS_NOTHROW;

/** os_format_msg with the parameters as a va_list; a null args for a message that references
   a parameter fails with OS_RC_INVALID_ARG. */
int32_t OS_API os_vformat_msg(msg_catalog *cat, int id, const char *name, int unused1,
                               int unused2, char **text, va_list args) OS_NOTHROW;

/** Releases a text of os_format_msg and sets *text to null (the constant out-of-memory text
   is left alone). OS_RC_INVALID_ARG for a null address, else OS_RC_SUCCESS. */
int32_t OS_API os_format_msg_free(char **text) OS_NOTHROW;

/* ==== Parameterized string formatting ================================================ */

/* Formats hold references to parameters 1 to 9: %N (string), %_N_s (string), %_N_c (int,
   shown as its low byte), %_N_ld (long), %_N_f (double, six decimals), %_N_.Df (double, D
   decimals), %% (a percent sign); %0 shows "[Invalid parameter reference]". The escapes
   \n \r \t and \\ are decoded first. Parameters are passed in number order, and every
   number from 1 to the highest one referenced must be referenced, all references to one
   parameter with the same argument type; any other format is rejected with
   OS_RC_BAD_PARAM_REF (or OS_RC_MALFORMED in the caller-array family) before an argument
   is read. */

/** A parameter record bound to an argument list. */
typedef struct string_params string_params;

/** A new record for args, or null when memory runs out. Released by os_FormatString. */
string_params *OS_API os_InitStringParams(va_list args) OS_NOTHROW;

/** Fetches the parameters of format into rec and stores the formatted length in *length
   (exact without escapes; one more per escape the decoding shortens). OS_RC_INVALID_ARG for
   a null pointer, or a record made from a null args when the format references a
   parameter. */
int32_t OS_API os_ftGetMessageLength(const char *format, string_params *rec, int *length) OS_NOTHROW;

/** Writes at most limit bytes of the result and a NUL to out (limit + 1 bytes), then
   releases rec. On a rejected format, out holds an error text and the result is
   OS_RC_BAD_PARAM_REF. OS_RC_INVALID_ARG, out untouched, for a null pointer or a limit
   above INT_MAX (a negative int passed as unsigned). */
int32_t OS_API os_FormatString(const char *format, char *out, string_params *rec, unsigned limit) OS_NOTHROW;

/**@{*/
/** Format into out (limit + 1 bytes); returns the string length of out, or 0 with out
   untouched for a null format, a negative limit, a null args when the format references a
   parameter, or when memory runs out. */
int OS_API os_vFormatParameterizedString(const char *format, char *out, va_list args, int limit) OS_NOTHROW;
int OS_API os_FormatParameterizedString(const char *format, char *out, int limit, ...) OS_NOTHROW;
/**@}*/

/**@{*/
/** The same with the format loaded from string resource id of module (at most 1023
   characters used; a missing resource formats as the empty text). */
struct HINSTANCE__;   /**< HINSTANCE, HMODULE */
int OS_API LoadParameterizedString(struct HINSTANCE__ *module, unsigned int id, char *out,
                                    int limit, ...) OS_NOTHROW;
/**@}*/

/**@{*/
/** Caller-array family, called in this order with the same format. values and lengths hold
   9 entries each (index 0 for parameter 1). Step 1 fetches the parameters: strings as
   pointers with their size including the NUL, numbers as their addresses in args (4, 8 or
   1 bytes); *count becomes the highest parameter number. Step 2 converts numbers into the
   buffer numbers (the caller sizes it) and returns the result length, or -1 for a rejected
   format. Step 3 writes the result to out, which must hold that length + 1 bytes. Steps 1
   and 3 return OS_RC_SUCCESS or OS_RC_MALFORMED; parameter 0 is rejected here. A null
   pointer, a null args when the format references a parameter (step 1) and a null entry
   in values for a referenced parameter (steps 2 and 3: -1) give OS_RC_INVALID_ARG. */
int32_t OS_API os_StartFormatString(const char *format, va_list args, char **values,
                                     short *lengths, int *count) OS_NOTHROW;
int OS_API os_FormatParamsAndCalculateMessageLength(const char *format, char *numbers,
                                                     char **values, short *lengths) OS_NOTHROW;
int32_t OS_API os_FinishFormatString(const char *format, char **values, short *lengths, char *out) OS_NOTHROW;
/**@}*/

/* ==== Strings files ================================================================== */

/** Reads the strings file file (opened as given) into *array: a heap array of heap strings,
   one per non-empty line in file order (trailing CR and LF removed, a line longer than 511
   bytes taken in pieces), ending with a null entry; *last gets the index of the last string
   (-1 when none). flags: 2 = the first line is the number of strings to read; 8 = each
   string starts after the first occurrence of separator on its line (at most 31 bytes; ""
   stands for "- "; a line without it is kept whole). separator must not be null.
   OS_RC_SUCCESS; OS_RC_INVALID_ARG (null array or separator, separator too long);
   OS_RC_NO_FILE_NAME; OS_RC_CANNOT_OPEN; OS_RC_UNEXPECTED_EOF (no count line);
   OS_RC_NO_MEMORY_ARRAY; OS_RC_WRONG_STRING_COUNT (fewer strings than the count, a negative
   count, or 1024 strings or more without a count). *array is null and *last -1 unless the
   call succeeds. Release the array with os_free_strings_array. */
int32_t OS_API os_read_strings_file(char ***array, const char *file, unsigned flags,
                                    const char *separator, int *last) OS_NOTHROW;

/** os_read_strings_file without the last index. */
int32_t OS_API os_init_strings_array(char ***array, const char *file, unsigned flags,
                                     const char *separator) OS_NOTHROW;

/** Reads a multi-language strings file: per non-blank line a prefix, "#~Sep@#", a first text,
   "#~Sep@#" and a second text. lang 3 (Japanese) takes the second text, any other the first;
   trailing CR and LF are removed. file is an absolute path or a name in the "dat" directory
   beside the layer module's directory. flags: 2 = the first line is the capacity (the file
   must hold fewer strings). Results as os_read_strings_file, and OS_RC_PATH_TOO_LONG,
   OS_RC_NOT_EXIST (no such file), OS_RC_CORRUPT_FILE (a line without the separator, without
   the second text lang 3 needs, or whose text is empty or blank). */
int32_t OS_API os_read_multi_lang_strings_file(char ***array, const char *file, unsigned flags,
                                               int lang, int *last) OS_NOTHROW;

/** Frees every string of *array, the array, and sets *array to null. A null array or
   address is ignored. Returns OS_RC_SUCCESS. */
int32_t OS_API os_free_strings_array(char ***array) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_MSG_H */

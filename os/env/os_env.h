/**
 * @file
 * launchwick OS layer, system environment: return-code texts, OS type names, time of day,
 * command lines and where message boxes go; with os/env/host/os_host.h, the wanted language, the registry and disk space, and with
 * os/env/sys/os_sys.h, the system below them.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_ENV_H
#define LAUNCHWICK_OS_ENV_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/env/host/os_host.h"
#include "os/env/sys/os_sys.h"

OS_BEGIN_DECLS

/* ==== Return-code texts ============================================================== */

/** Writes the text of code into text: a layer code (os_rc_is_layer_code) from the catalog
   "yosifs_msg" in language lang (loaded on first use), any other code from the system's
   message table (English for lang 1 on a non-English system, else the user's language).
   text must hold 512 bytes; a longer catalog text is cut at a character. Never fails: a missing
   catalog or message gives a text saying so; a system code without a text leaves the buffer
   as it was. Serialized by a process-wide lock; safe before os_init_yos_ifs and after
   os_shutdown_yos_ifs. */
void OS_API os_get_ret_code_string(int code, char *text, int lang) OS_NOTHROW;

/* ==== OS type names ================================================================= */

/** The OS type whose name equals name ignoring case; 0 for null, empty or unknown names. */
unsigned OS_API os_get_os_type_from_str(const char *name) OS_NOTHROW;

/* ==== Time of day ==================================================================== */

/** Seconds and microseconds since 1970, laid out like the POSIX timeval. */
typedef struct os_timeval {
    int32_t tv_sec;    /**< seconds since 1970 */
    int32_t tv_usec;   /**< 0 to 999999 */
} os_timeval;

/** The time of day into *tv: from the VMware host when os_vmw_is_supported() is 1, else from
   os_double_gettimeofday(). tz is ignored; a null tv is left alone. Returns 0; a failed
   source gives 0 seconds and 0 microseconds. */
int OS_API os_gettimeofday(os_timeval *tv, void *tz) OS_NOTHROW;

/** Seconds since 1970 with microsecond or finer resolution. Uses the performance counter
   while it agrees with the coarse clock (system clock or VMware host time) within 0.2 s and
   abandons it for the process once it does not, or when the registry value
   `HKLM\SOFTWARE\Orvandel\Debug\TickCountOnly` is "1". Never less than an earlier counter
   result. -1 when the coarse clock fails and no earlier result exists. */
double OS_API os_double_gettimeofday(void) OS_NOTHROW;

/** Milliseconds since os_init_yos_ifs, rounded; before it, milliseconds since 1970 cut to
   32 bits. */
int OS_API os_millisec_from_start_of_run(void) OS_NOTHROW;

/** When TZ is set, replaces it with the fixed offset in force now, as "GMT+hh:mm:ss" (hours
   west of UTC, like TZ itself), so later conversions ignore daylight-saving rules. Does
   nothing when TZ is not set. The historical spelling is the exported name. */
void OS_API os_set_time_zoon_accordingly(void) OS_NOTHROW;

/** 1 when the time comes from the VMware host: the backdoor answers and the agent attributes
   file (config\o_agent_attribs.cfg one or two levels above the layer's module directory)
   does not set [General] VmWareTimeSupport to "false". Decided once per process. */
int OS_API os_vmw_is_supported(void) OS_NOTHROW;

/* ==== Command line ================================================================== */

/** Splits cmdline into a malloc'd vector of 1000 slots: slot 0 holds the full path of the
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

/** Releases an argument vector of os_convert_cmdline_to_argv: the first *count entries and
   the array (all malloc'd), then sets *count to 0 and *vector to null. Null pointers at any
   level are accepted. */
void OS_API os_free_cmdline_argc_argv(int *count, char ***vector) OS_NOTHROW;

/** The same with the count passed by value. */
void OS_API os_free_cmdline_argv(int count, char ***vector) OS_NOTHROW;

/* ==== Message boxes ================================================================== */

/** Sends every later os_messagebox of the process to the file path (at most 2047 bytes),
   for the life of the process. Its directory is created when missing. OS_RC_SUCCESS;
   OS_RC_BAD_DIR_NAME for a null, invalid or over-long path; a code of os_mkdir when the
   directory cannot be made; OS_RC_DIR_NOT_WRITABLE when it is not writable. */
int OS_API os_setnopopups(const char *path) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_ENV_H */

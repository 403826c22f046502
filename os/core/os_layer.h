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

#include <stddef.h>
#include <stdint.h>

#include "os/core/os_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Character state and multibyte primitives ======================================= */

/* ==== String operations ============================================================== */

/* ==== Character classes ============================================================== */

/* ==== Numeric conversions ============================================================ */

/* ==== Identifiers and text layout ==================================================== */

/* ==== Network path translation ======================================================= */

/* ==== Directory, file and module names =============================================== */

/* ==== Path names and validation ====================================================== */

/* ==== File and directory status ====================================================== */

/* ==== Wanted language ================================================================ */

/* ==== Return-code texts and small services =========================================== */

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

/* ==== Registry access ================================================================ */

/* ==== Message catalogs =============================================================== */

/* ==== Message formatting ============================================================= */

/* ==== Parameterized string formatting ================================================ */

/* ==== Escaped text encoding ========================================================== */

/* ==== Layer initialisation and shutdown ============================================== */

#ifdef __cplusplus
}
#endif

#endif /* LAUNCHWICK_OS_LAYER_H */

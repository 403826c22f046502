/**
 * @file
 * launchwick OS layer, the host's settings and disks: the wanted language, registry access,
 * disk space and the long form of a module's directory.
 * Included through os/env/os_env.h and os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_HOST_H
#define LAUNCHWICK_OS_HOST_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/env/sys/os_sys.h"

OS_BEGIN_DECLS

/* ==== Wanted language ================================================================ */

/** The language the layer's messages are wanted in (an OS_LANG_ id): decided once per process
   from the "WantedLanguage" value under `HKEY_LOCAL_MACHINE\SOFTWARE\Orvandel`, else the
   operating system's language, until os_set_wanted_lang changes it. ini_name is accepted and
   not consulted (callers pass "vhrun.ini"). */
int OS_API os_get_wanted_lang(const char *ini_name) OS_NOTHROW;

/** Makes lang the wanted language and returns 1 when lang is 1 or 3 to 11; otherwise returns 0
   and changes nothing. Nothing is written to the registry. */
int OS_API os_set_wanted_lang(int lang) OS_NOTHROW;

/* ==== Registry access ================================================================ */

struct HKEY__;   /**< HKEY */

/** Reads value_name of sub_key under root into buf (size bytes) as stored; REG_EXPAND_SZ
   values are expanded. buf is emptied first and on every failure. OS_RC_SUCCESS;
   OS_RC_INVALID_ARG (null buf, size <= 0); OS_RC_VALUE_TOO_LONG (does not fit, or expands
   to nothing); OS_RC_REG_OPEN (key or value unreadable). */
int32_t OS_API os_get_registry_value_by_key(struct HKEY__ *root, const char *sub_key,
                                             const char *value_name, char *buf, int size) OS_NOTHROW;

/** The same for a value named "ROOT\\key\\path\\value", ROOT one of HKEY_CLASSES_ROOT,
   HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
   HKEY_CURRENT_CONFIG, HKEY_DYN_DATA (exact case). A path without a key between root and
   value is OS_RC_REG_OPEN. */
int32_t OS_API os_get_registry_value_by_full_path(const char *full_path, char *buf, int size) OS_NOTHROW;

/** Creates sub_key under root (with any missing keys above it) and writes size bytes of data
   as value_name of type type (string sizes include the terminator). OS_RC_SUCCESS;
   OS_RC_INVALID_ARG (null data, size <= 0); OS_RC_REG_ACCESS (access denied);
   OS_RC_REG_CREATE (key not created); OS_RC_REG_WRITE (value not written). */
int32_t OS_API os_set_registry_value_by_key(struct HKEY__ *root, const char *sub_key,
                                             const char *value_name, const void *data,
                                             int size, unsigned type) OS_NOTHROW;

/** Deletes sub_key (which must have no subkeys) under root. OS_RC_SUCCESS;
   OS_RC_REG_ACCESS (access denied); OS_RC_REG_CREATE otherwise. */
int32_t OS_API os_delete_registry_key(struct HKEY__ *root, const char *sub_key) OS_NOTHROW;

/* ==== Disk space and module directories =============================================== */

/** Free space of the drive of path (an absolute path with a drive letter, "C:" or longer) in
   units of 1000 bytes: all free bytes of the drive, not only those the caller's quota
   allows. More than INT_MAX units give INT_MAX. -1 for a null, relative or UNC path, or a
   failed query. */
int OS_API os_get_free_disk_space(const char *path) OS_NOTHROW;

/** The directory of the loaded module module_name (as os_get_my_module_dir_name; null: the
   executable) in its long form (no 8.3 short names) into out (2048 bytes); the directory
   unchanged when it has no long form. 0, or -1 when the directory cannot be found or out is
   null. */
int OS_API os_get_my_module_long_dir_name(const char *module_name, char *out) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_HOST_H */

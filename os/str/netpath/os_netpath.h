/**
 * @file
 * launchwick OS layer, network paths: paths mirrored below a network root.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_NETPATH_H
#define LAUNCHWICK_OS_NETPATH_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== Network path translation ======================================================= */

/** Releases a string of this family and sets *path to null; a null path or *path is ignored. */
void OS_API os_vhnetpath_free_path(char **path) OS_NOTHROW;

/** 1 when path begins with net_dir (without regard to case, except on UNIX-family systems);
   0 otherwise and when either is null or empty. */
int OS_API os_vhnetpath_is_path_on_net_dir(const char *path, const char *net_dir) OS_NOTHROW;

/** *local = a new string holding path as mirrored below a network root ("C:\\d\\f" gives
   "C\\d\\f", "\\\\srv\\s\\f" gives "\\srv\\s\\f", anything else stays) with the separators of
   OS type os_type. *local is null on failure. OS_RC_SUCCESS; OS_RC_INVALID_ARG (null or
   empty path, null local); OS_RC_NO_MEMORY. */
int32_t OS_API os_vhnetpath_translate_net_path_to_local_path(const char *path, char **local,
                                                              int os_type) OS_NOTHROW;

/** *net_path = a new string: root joined with the mirrored form of path by one separator,
   with the separators of os_type. Results as above (null or empty root too). */
int32_t OS_API os_vhnetpath_create_net_path(const char *path, const char *root, char **net_path,
                                             int os_type) OS_NOTHROW;

/** *location = a new string naming where the file is: its mirrored copy below root when that
   exists, else path itself (separators of the running system). OS_RC_SUCCESS;
   OS_RC_INVALID_ARG; OS_RC_NO_MEMORY; OS_RC_FILE_NOT_FOUND when neither exists. *location is
   set only on success. */
int32_t OS_API os_vhnetpath_get_file_remote_location(const char *path, const char *root,
                                                      char **location) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_NETPATH_H */

/*
 * launchwick: the portable OS layer. The one header a caller includes for every os_ export;
 * each family declares its own in os/<family>/os_<family>.h.
 *
 * Narrow strings are in the process's ANSI code page and may hold double-byte characters.
 * Most functions return a status code of os_status.h; predicates return 1 or 0. Path
 * buffers are OS_PATH_SIZE (2048) bytes unless a function says otherwise. A heap result
 * belongs to the caller until it is handed to the release function named beside it.
 * Functions use the cdecl convention and never let an exception out.
 */
#ifndef LAUNCHWICK_OS_LAYER_H
#define LAUNCHWICK_OS_LAYER_H

#include "os/core/lw_version.h"
#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/str/os_str.h"
#include "os/files/os_files.h"
#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/msg/os_msg.h"

OS_BEGIN_DECLS

/* ==== Layer initialisation and shutdown ============================================== */

/* Sets up the layer once per process: the module name that the module-directory queries
   resolve (when module_name is not null: its first 124 characters; else "yosifs32.dll"
   stays), the locale and character state, the escape decoder's table, the return-code lock,
   the time base and the calling thread's random sequence. Call it early on the main thread.
   Returns 0 when the layer was initialised before in this process (even if shut down since),
   doing nothing; OS_RC_SUCCESS after the first initialisation. */
int OS_API os_init_yos_ifs(const char *module_name) OS_NOTHROW;

/* Deletes the return-code lock and releases the layer's message catalog. Does nothing when
   the layer is not initialised; the layer cannot be initialised again afterwards. */
void OS_API os_shutdown_yos_ifs(void) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_LAYER_H */

/**
 * @file
 * launchwick OS layer, initialisation and shutdown: the top layer, which sets up the
 * layers below it in one order.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_INIT_H
#define LAUNCHWICK_OS_INIT_H

#include "os/core/os_export.h"

OS_BEGIN_DECLS

/* ==== Layer initialisation and shutdown ============================================== */

/** Sets up the layer once per process: the module name that the module-directory queries
   resolve (when module_name is not null: its first 124 characters; else "yosifs32.dll"
   stays), the locale and character state, the escape decoder's table, the time base, the
   calling thread's random sequence and the unique-name counter. Call it
   early on the main thread. Returns 0 when the layer was initialised before in this process
   (even if shut down since), doing nothing; OS_RC_SUCCESS after the first initialisation. */
int OS_API os_init_yos_ifs(const char *module_name) OS_NOTHROW;

/** Releases the layer's message catalog. Does nothing when
   the layer is not initialised; the layer cannot be initialised again afterwards. */
void OS_API os_shutdown_yos_ifs(void) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_INIT_H */

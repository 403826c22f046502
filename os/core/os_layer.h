/**
 * @file
 * launchwick: the portable OS layer. The one header a caller includes for every os_ export;
 * each family declares its own in `os/<family>/os_<family>.h`, which includes the headers of
 * its layers below it (os/env/sys/os_sys.h, ...); the layers above their family's, network
 * paths and initialisation, are included here.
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
#include "os/str/netpath/os_netpath.h"
#include "os/files/os_files.h"
#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/msg/os_msg.h"
#include "os/core/init/os_init.h"

#endif /* LAUNCHWICK_OS_LAYER_H */

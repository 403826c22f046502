/**
 * @file
 * launchwick: the library's version, as project() in CMakeLists.txt states it (the build
 * refuses to configure when the two differ). LAUNCHWICK_VERSION_NUMBER compares releases:
 * major * 10000 + minor * 100 + patch.
 */
#ifndef LAUNCHWICK_LW_VERSION_H
#define LAUNCHWICK_LW_VERSION_H

#define LAUNCHWICK_VERSION_MAJOR 1          /**< changes when an export is removed or changes meaning */
#define LAUNCHWICK_VERSION_MINOR 0          /**< changes when exports are added */
#define LAUNCHWICK_VERSION_PATCH 0          /**< changes with fixes only */
#define LAUNCHWICK_VERSION_STRING "1.0.0"  /**< major.minor.patch */
#define LAUNCHWICK_VERSION_NUMBER 10000     /**< major * 10000 + minor * 100 + patch */

#endif /* LAUNCHWICK_LW_VERSION_H */

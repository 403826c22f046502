/**
 * @file
 * launchwick OS layer: the declaration conventions of every public os_ header.
 *
 * OS_API is the calling convention of the layer's functions (cdecl, the caller cleans up).
 * OS_NOTHROW ends each prototype: nothing in C, noexcept in C++, so the compiler holds every
 * definition to the promise that no exception crosses the C interface. OS_DATA marks the
 * layer's exported variables.
 */
#ifndef LAUNCHWICK_OS_EXPORT_H
#define LAUNCHWICK_OS_EXPORT_H

/** The calling convention of every os_ function: cdecl. */
#define OS_API __cdecl

#ifdef __cplusplus
#define OS_NOTHROW noexcept         /**< ends each prototype: no exception leaves the layer */
#define OS_BEGIN_DECLS extern "C" { /**< opens a header's C declarations */
#define OS_END_DECLS }              /**< closes them */
#else
#define OS_NOTHROW
#define OS_BEGIN_DECLS
#define OS_END_DECLS
#endif

#if defined(LAUNCHWICK_BUILDING)
#define OS_DATA extern
#else
/** Declares one of the layer's exported variables. */
#define OS_DATA extern __declspec(dllimport)
#endif

/** Size of the layer's path buffers, the terminator included. */
#define OS_PATH_SIZE 2048

#endif /* LAUNCHWICK_OS_EXPORT_H */

/*
 * launchwick OS layer: the declaration conventions of every public os_ header.
 *
 * OS_API is the calling convention of the layer's functions (cdecl, the caller cleans up).
 * OS_NOTHROW ends each prototype: nothing in C, noexcept in C++, so the compiler holds every
 * definition to the promise that no exception crosses the C interface. OS_DATA marks the
 * layer's exported variables.
 */
#ifndef LAUNCHWICK_OS_EXPORT_H
#define LAUNCHWICK_OS_EXPORT_H

#define OS_API __cdecl

#ifdef __cplusplus
#define OS_NOTHROW noexcept
#define OS_BEGIN_DECLS extern "C" {
#define OS_END_DECLS }
#else
#define OS_NOTHROW
#define OS_BEGIN_DECLS
#define OS_END_DECLS
#endif

#if defined(LAUNCHWICK_BUILDING)
#define OS_DATA extern
#else
#define OS_DATA extern __declspec(dllimport)
#endif

/* Size of the layer's path buffers, the terminator included. */
#define OS_PATH_SIZE 2048

#endif /* LAUNCHWICK_OS_EXPORT_H */

/**
 * @file
 * launchwick OS layer, escaped text: the character escapes of message texts and a
 * printable form of arbitrary bytes.
 * Included through os/msg/os_msg.h and os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_CODEC_H
#define LAUNCHWICK_OS_CODEC_H

#include "os/core/os_export.h"

OS_BEGIN_DECLS

/* ==== Escaped text encoding ========================================================== */

/** Printable text of src_len bytes of src into dst (dst_size + 1 bytes): printable characters
   and double-byte characters as they are, CR, LF and tab as `\r` `\n` `\t`, every other
   byte as `\xNN`; stops where the next item would not fit. The backslash itself is not escaped.
   A negative dst_size or src_len writes nothing. */
void OS_API os_binary2ascii(const char *src, int src_len, char *dst, int dst_size) OS_NOTHROW;

/** Decodes `\n` `\r` `\t` and `\\` of src into dst (dst may be src; the result is never longer). Any
   other backslash stays; double-byte characters are copied whole on a double-byte system. */
void OS_API os_ascii2binary(const char *src, char *dst) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_CODEC_H */

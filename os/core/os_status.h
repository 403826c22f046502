/**
 * @file
 * launchwick: status codes of the portable OS layer.
 *
 * Every code of the layer has bit OS_RC_FAMILY set; OS_RC_SUCCESS is the only success.
 * Functions that fail inside a Windows call may return that call's GetLastError() value
 * instead: those values lie below OS_RC_FAMILY, so os_rc_is_layer_code() tells the two
 * kinds apart. Texts live in the "yosifs_msg" catalog, each at the id equal to its code.
 */
#ifndef LAUNCHWICK_OS_STATUS_H
#define LAUNCHWICK_OS_STATUS_H

#include <stdint.h>

#define OS_RC_FAMILY                    0x2000000   /**< bit set on every layer code */

#define OS_RC_SUCCESS                   0x2000001   /**< success */
#define OS_RC_MALFORMED                 0x2000002   /**< malformed input text or setting */
#define OS_RC_NOT_EXIST                 0x2000003   /**< the file or tree does not exist */
#define OS_RC_INVALID_ARG               0x2000004   /**< null or invalid argument, handle or record */
#define OS_RC_CANNOT_CHANGE_DRIVE       0x2000005   /**< the drive of a tree cannot be made current */
#define OS_RC_CANNOT_OPEN_OUTPUT        0x2000007   /**< an output file cannot be opened */
#define OS_RC_BAD_DIR_NAME              0x2000009   /**< not a valid directory name to create */
#define OS_RC_CANNOT_CREATE_INSTALL_DIR 0x200000A   /**< no directory can be created under the installation */
#define OS_RC_PATH_TOO_SHORT            0x200000B   /**< a tree path too short to remove (a drive root) */
#define OS_RC_DIR_NOT_WRITABLE          0x200000E   /**< a created directory is not writable */
#define OS_RC_NOT_DIR                   0x2000010   /**< not a directory */
#define OS_RC_NULL_ARG                  0x2000011   /**< null argument (string and path utilities) */
#define OS_RC_TARGET_EXISTS             0x2000012   /**< the target of a copy or move exists */
#define OS_RC_SOURCE_MISSING            0x2000013   /**< the source of a copy or move does not exist */
#define OS_RC_DISK_FULL                 0x2000014   /**< the disk is full, or an archive write failed */
#define OS_RC_NO_MEMORY                 0x2000016   /**< out of memory */
#define OS_RC_NO_FILE_NAME              0x2000018   /**< no file name given */
#define OS_RC_CANNOT_OPEN               0x2000019   /**< a file cannot be opened */
#define OS_RC_UNEXPECTED_EOF            0x200001A   /**< a file ends where a header or count was required */
#define OS_RC_NO_MEMORY_ARRAY           0x200001B   /**< out of memory for a strings array */
#define OS_RC_BUFFER_TOO_SMALL          0x200001C   /**< the output buffer is too small */
#define OS_RC_WRONG_STRING_COUNT        0x200001F   /**< wrong number of strings in a strings file */
#define OS_RC_CORRUPT_FILE              0x2000020   /**< a line without its separator */
#define OS_RC_EXEC_NO_RESOURCES         0x2000022   /**< program start: out of memory or resources */
#define OS_RC_EXEC_FILE_NOT_FOUND       0x2000023   /**< program start: file not found */
#define OS_RC_EXEC_PATH_NOT_FOUND       0x2000024   /**< program start: path not found */
#define OS_RC_EXEC_BAD_FORMAT           0x2000029   /**< program start: not a valid program */
#define OS_RC_EXEC_OTHER                0x2000032   /**< program start: any other error */
#define OS_RC_EXEC_NULL_COMMAND         0x2000034   /**< program start: null command */
#define OS_RC_EXEC_ASSOC_INCOMPLETE     0x2000035   /**< program start: incomplete association */
#define OS_RC_EXEC_DDE_BUSY             0x2000036   /**< program start: DDE busy */
#define OS_RC_EXEC_DDE_FAIL             0x2000037   /**< program start: DDE transaction failed */
#define OS_RC_EXEC_DDE_TIMEOUT          0x2000038   /**< program start: DDE timed out */
#define OS_RC_EXEC_NO_ASSOC             0x2000039   /**< program start: no associated program */
#define OS_RC_EXEC_SHARE                0x200003A   /**< program start: sharing violation */
#define OS_RC_PATH_TOO_LONG             0x200003B   /**< a composed path is too long */
#define OS_RC_CAT_RANGE_ORDER           0x200003C   /**< catalog ranges out of order */
#define OS_RC_CAT_DAMAGED               0x200003D   /**< a damaged catalog range or index record */
#define OS_RC_CAT_MISSING               0x200003E   /**< a catalog index, name or text is missing */
#define OS_RC_CAT_VERSION               0x200003F   /**< catalog version mismatch or misplaced version */
#define OS_RC_MSG_NOT_FOUND             0x2000040   /**< the message id is not in the catalog */
#define OS_RC_UNKNOWN_LANG              0x2000042   /**< unknown language code */
#define OS_RC_CAT_LINE_TOO_LONG         0x2000043   /**< a catalog line is too long */
#define OS_RC_CAT_NO_EQUALS             0x2000044   /**< a catalog line without "=" */
#define OS_RC_CAT_BAD_BASE              0x2000045   /**< a bad catalog base number */
#define OS_RC_CAT_BAD_DIRECTIVE         0x2000046   /**< an unknown catalog directive */
#define OS_RC_MSG_RESERVED_ID           0x2000048   /**< the reserved message id 0x80000000 */
#define OS_RC_MSG_NAME_MISMATCH         0x2000049   /**< message name mismatch */
#define OS_RC_FILE_NOT_FOUND            0x200004A   /**< fallback catalog or network location not found */
#define OS_RC_IDENT_LENGTH              0x200004B   /**< identifier length outside 1 to 63 */
#define OS_RC_IDENT_BAD_CHAR            0x200004C   /**< invalid identifier character */
#define OS_RC_IDENT_BAD_START           0x200004D   /**< identifier starts with an invalid character */
#define OS_RC_NOT_A_NUMBER              0x2000050   /**< the text is not a number */
#define OS_RC_OUT_OF_RANGE              0x2000051   /**< the number is out of the type's range */
#define OS_RC_TOO_MANY_ARGS             0x2000053   /**< too many command-line arguments */
#define OS_RC_BAD_QUOTE                 0x2000054   /**< a misplaced or unclosed quote */
#define OS_RC_BAD_PARAM_REF             0x2000055   /**< an unsupported parameter reference */
#define OS_RC_VALUE_TOO_LONG            0x2000056   /**< a value does not fit the caller's buffer */
#define OS_RC_REG_OPEN                  0x2000057   /**< registry key or value unreadable, or bad path */
#define OS_RC_REG_CREATE                0x2000058   /**< a registry key cannot be created or deleted */
#define OS_RC_REG_ACCESS                0x2000059   /**< access denied on a registry key */
#define OS_RC_REG_WRITE                 0x200005A   /**< a registry value cannot be written */

#define OS_RC_FIRST                     OS_RC_SUCCESS   /**< the lowest code of the layer */
#define OS_RC_LAST                      OS_RC_REG_WRITE /**< the highest code of the layer */

/** Non-zero when code is one of the layer's own codes rather than a Windows error code. */
static inline int os_rc_is_layer_code(int32_t code)
{
    return (code & OS_RC_FAMILY) != 0;
}

#endif /* LAUNCHWICK_OS_STATUS_H */

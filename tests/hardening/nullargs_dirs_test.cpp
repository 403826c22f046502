// Every directory export (enumeration, creation, trees, the archive, temporary directories,
// unique names) with a null where a pointer belongs: the failure result its header names,
// never a fault.
#include "os/core/os_layer.h"

#include "nullargs.h"

#include <gtest/gtest.h>

namespace nullargs {
namespace {

// Each row is true only when every call in it gave its failure result. Where a call also has an
// output, the row checks that too: a null directory name must store OS_RC_NOT_DIR in the error
// slot, and a null slot must be accepted as well.
const NullCase kNullCases[] = {
    {"UniqueNameDir", [] { char out[OS_PATH_SIZE]; return os_get_unic_file_ex(nullptr, "p", "x", out) == nullptr; }},
    {"UniqueNamePrefix", [] { char out[OS_PATH_SIZE]; return os_get_unic_file_ex("C:\\", nullptr, "x", out) == nullptr; }},
    {"UniqueNameOut", [] { return os_get_unic_file_ex("C:\\", "p", nullptr, nullptr) == nullptr; }},
    {"UniqueTmpName", [] { return os_get_unic_tmp_file("p", nullptr) == nullptr &&
                                  os_get_unic_tmp_file(nullptr, nullptr) == nullptr; }},
    {"OpenDir", [] { int e = 0; return os_opendir(nullptr, &e) == nullptr && e == OS_RC_NOT_DIR &&
                                     os_opendir(nullptr, nullptr) == nullptr; }},
    {"ReadDir", [] { char entry[256]; char *r = entry;
                     // r is preset to entry, so its null must come from the call. A null handle
                     // with a buffer returns 0, while a null buffer returns OS_RC_INVALID_ARG.
                     return os_readdir(nullptr) == nullptr && os_readdir_filter(nullptr, nullptr) == nullptr &&
                            os_readdir_ex(nullptr, entry, &r) == 0 && r == nullptr &&
                            os_readdir_ex(nullptr, nullptr, &r) == OS_RC_INVALID_ARG; }},
    {"CloseDir", [] { return os_closedir(nullptr) == -1 && os_rewinddir(nullptr) == nullptr; }},
    {"ValuableDir", [] { return os_is_valuable_dir(nullptr) == 0; }},
    {"MakePath", [] { return os_make_path(nullptr) == OS_RC_BAD_DIR_NAME && os_mkdir(nullptr) == OS_RC_BAD_DIR_NAME; }},
    {"Product", [] { const int k = os_get_product(nullptr); return k >= 0 && k <= 2; }},
    {"TmpDir", [] { return os_get_tmp_dir(-1, 0, nullptr) == nullptr; }},
    {"PersistentDir", [] { return os_create_persistent_dir(nullptr) == nullptr; }},
    {"RemoveTree", [] { return os_remove_minus_r(nullptr, 1, 0) == OS_RC_INVALID_ARG; }},
    {"CopyTree", [] { return os_copy_dir(nullptr, "t") != OS_RC_SUCCESS && os_copy_dir("s", nullptr) != OS_RC_SUCCESS &&
                             os_copy_dir_ex(nullptr, nullptr, 1) != OS_RC_SUCCESS; }},
    {"MoveTree", [] { return os_move_dir(nullptr, "t", 0) != OS_RC_SUCCESS && os_move_dir("s", nullptr, 0) != OS_RC_SUCCESS; }},
    {"RenameRemoveTree", [] { return os_rename_remove_dir(nullptr, 1) != OS_RC_SUCCESS; }},
    {"Dir2File", [] { return os_dir2file(nullptr, "a", 0) == OS_RC_INVALID_ARG && os_dir2file("C:\\", nullptr, 0) == OS_RC_INVALID_ARG; }},
    {"File2Dir", [] { return os_file2dir(nullptr, "d") == OS_RC_INVALID_ARG && os_file2dir("a", nullptr) == OS_RC_INVALID_ARG; }},
};

// Each row becomes a test of its own under the prefix Dirs, named by its first field.
LW_NULL_POINTER_TABLE(Dirs, kNullCases);

} // namespace
} // namespace nullargs

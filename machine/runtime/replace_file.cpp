// Replacing a file on DOS and UEFI, whose renames refuse a name that exists:
// the old file is deleted first, so between the two calls only the new file
// (under its own name) holds the data.
#include "machine/file_ops.h"
#include "machine/runtime/system_calls.h"

FileReplacement ReplaceFile(const char* newName, const char* target) {
    const int deleted = SysDelete(target);
    if (deleted < 0) return FILE_NOT_REPLACED;
    if (SysRename(newName, target) == 0) return FILE_REPLACED;
    return deleted == 0 ? FILE_TARGET_LOST : FILE_NOT_REPLACED;
}

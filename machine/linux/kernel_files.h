// Reads of the kernel's small files under the layer's root (system_root.h),
// each opened without following its last link, refused when it is not a
// regular file (a FIFO, a device or a directory in its place), and read once.
#pragma once

#include <cstddef>

// Up to SIZE bytes of the file PATH into BUFFER; *LENGTH is how many came.
// False, with errno set, when it cannot be opened or read.
bool ReadKernelFile(const char* path, char* buffer, std::size_t size, std::size_t* length);

// The full path of PATH under the layer's root; the run is refused when it
// does not fit (it never does under the machine's own root).
void KernelPath(char* buffer, std::size_t size, const char* path);

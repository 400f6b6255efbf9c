// File status of the runtimes: size and kind (file, directory, character
// device).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define S_IFMT 0xF000
#define S_IFCHR 0x2000
#define S_IFDIR 0x4000
#define S_IFREG 0x8000
#define S_ISDIR(mode) (((mode) & S_IFMT) == S_IFDIR)
#define S_ISREG(mode) (((mode) & S_IFMT) == S_IFREG)

struct stat {
    unsigned long st_size;  // unsigned: a DOS file reaches 4 GiB - 1
    unsigned st_mode;
};

// 0 when the file or directory exists, -1 otherwise.
int stat(const char* name, struct stat* status);

#ifdef __cplusplus
}
#endif

// Standard input and output of the runtimes: unbuffered, over the target's
// handles. Standard output is a text stream (CR LF on the device, "\n" in the
// program); standard input and files are binary.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Stream FILE;

extern FILE* const stdin;
extern FILE* const stdout;

#define EOF (-1)
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

int printf(const char* format, ...);
int snprintf(char* buffer, size_t size, const char* format, ...);
int getc(FILE* stream);
int ungetc(int c, FILE* stream);  // one byte, which the next getc returns

FILE* fopen(const char* name, const char* mode);  // "rb", "wb", "r+b"
int fclose(FILE* stream);
size_t fread(void* data, size_t size, size_t count, FILE* stream);
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream);
int ferror(FILE* stream);  // nonzero once the target failed a read or write of the stream
int fseek(FILE* stream, long offset, int origin);
long ftell(FILE* stream);
int fflush(FILE* stream);  // a file's data to its disk or server; 0, or EOF when the target reports an error
int remove(const char* name);

#ifdef __cplusplus
}
#endif

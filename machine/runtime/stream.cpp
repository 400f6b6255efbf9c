// Streams of the runtimes over the target's handles (system_calls.h), without
// buffers: every call reaches the target before it returns. Standard output
// is a text stream (CR LF on the device, "\n" in the program); standard input
// and files are binary (the system code reads its text lines by one rule of
// its own). The target's errors become the C failures: NULL, short counts,
// nonzero.
#include <stdint.h>
#include <stdio.h>

#include "machine/exclusive_file.h"
#include "machine/file_ops.h"
#include "machine/runtime/format.h"
#include "machine/runtime/system_calls.h"

struct Stream {
    SysHandle handle;
    uint8_t inUse;
    uint8_t text;
    int16_t pushedBack;  // the byte given back by ungetc, or -1
    uint8_t error;       // a transfer the target failed (ferror)
};

namespace {

const int FILE_SLOTS = 4;

Stream g_Input = {SYS_STDIN, 1, 0, -1, 0};
Stream g_Output = {SYS_STDOUT, 1, 1, -1, 0};
Stream g_Files[FILE_SLOTS];

// The bytes one transfer moved; 0 on an error, which sets the stream's error
// indicator.
size_t Moved(Stream* f, long moved) {
    if (moved >= 0) return size_t(moved);
    f->error = 1;
    return 0;
}

size_t Read(Stream* f, void* data, size_t length) { return Moved(f, SysRead(f->handle, data, length)); }

size_t Write(Stream* f, const void* data, size_t length) { return Moved(f, SysWrite(f->handle, data, length)); }

// Writes text with each "\n" as "\r\n"; returns the bytes of text written.
size_t WriteText(Stream* f, const char* text, size_t length) {
    size_t done = 0;
    while (done < length) {
        size_t run = 0;
        while (done + run < length && text[done + run] != '\n') ++run;
        // No empty writes: on a file, a write of 0 bytes truncates it there.
        if (run && Write(f, text + done, run) != run) return done;
        done += run;
        if (done == length) break;
        if (Write(f, "\r\n", 2) != 2) return done;
        ++done;
    }
    return done;
}

// The state of a file stream just opened on HANDLE.
Stream OpenStream(SysHandle handle) { return Stream{handle, 1, 0, -1, 0}; }

// A file stream that is not in use, or NULL when every one is.
Stream* FreeFileStream() {
    for (Stream& f : g_Files)
        if (!f.inUse) return &f;
    return NULL;
}

// Collects one printf call's text and hands it to standard output in pieces.
struct ConsoleSink {
    char buffer[80];
    size_t used;
};

void FlushConsole(ConsoleSink* console) {
    WriteText(stdout, console->buffer, console->used);
    console->used = 0;
}

void ToConsole(void* context, const char* text, size_t length) {
    ConsoleSink* console = static_cast<ConsoleSink*>(context);
    for (size_t i = 0; i < length; ++i) {
        if (console->used == sizeof console->buffer) FlushConsole(console);
        console->buffer[console->used++] = text[i];
    }
}

struct BufferSink {
    char* buffer;
    size_t size;
    size_t used;
};

void ToBuffer(void* context, const char* text, size_t length) {
    BufferSink* sink = static_cast<BufferSink*>(context);
    for (size_t i = 0; i < length; ++i, ++sink->used)
        if (sink->used + 1 < sink->size) sink->buffer[sink->used] = text[i];
}

}  // namespace

FILE* const stdin = &g_Input;
FILE* const stdout = &g_Output;

int printf(const char* format, ...) {
    ConsoleSink console;
    console.used = 0;
    va_list args;
    va_start(args, format);
    const int count = FormatText(ToConsole, &console, format, args);
    va_end(args);
    FlushConsole(&console);
    return count;
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
    BufferSink sink = {buffer, size, 0};
    va_list args;
    va_start(args, format);
    const int count = FormatText(ToBuffer, &sink, format, args);
    va_end(args);
    if (size) buffer[sink.used < size ? sink.used : size - 1] = 0;
    return count;
}

int getc(FILE* stream) {
    if (stream->pushedBack >= 0) {
        const int c = stream->pushedBack;
        stream->pushedBack = -1;
        return c;
    }
    unsigned char c = 0;
    return Read(stream, &c, 1) == 1 ? c : EOF;
}

int ungetc(int c, FILE* stream) {
    if (c == EOF) return EOF;
    stream->pushedBack = int16_t(c & 0xFF);
    return c & 0xFF;
}

FILE* fopen(const char* name, const char* mode) {
    bool update = false;
    for (const char* m = mode + 1; *m; ++m)
        if (*m == '+') update = true;
    SysOpenMode access;
    if (mode[0] == 'r')
        access = update ? SYS_OPEN_UPDATE : SYS_OPEN_READ;
    else if (mode[0] == 'w' && !update)
        access = SYS_CREATE;
    else
        return NULL;
    Stream* f = FreeFileStream();
    if (!f) return NULL;
    const SysHandle handle = SysOpen(name, access);
    if (handle < 0) return NULL;
    *f = OpenStream(handle);
    return f;
}

ExclusiveOpen OpenExclusive(const char* name, FILE** file) {
    Stream* f = FreeFileStream();
    if (!f) return EXCLUSIVE_FAILED;
    uint8_t inUse = 0;
    const SysHandle handle = SysOpenExclusive(name, &inUse);
    if (handle < 0) return inUse ? EXCLUSIVE_IN_USE : EXCLUSIVE_FAILED;
    *f = OpenStream(handle);
    *file = f;
    return EXCLUSIVE_OPENED;
}

int fclose(FILE* stream) {
    stream->inUse = 0;
    return SysClose(stream->handle) ? EOF : 0;
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    if (!size) return 0;
    return Read(stream, data, size * count) / size;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (!size || !count) return 0;
    const size_t length = size * count;
    const size_t written = stream->text ? WriteText(stream, static_cast<const char*>(data), length)
                                        : Write(stream, data, length);
    return written / size;
}

int ferror(FILE* stream) { return stream->error; }

int fseek(FILE* stream, long offset, int origin) {
    if (origin < SEEK_SET || origin > SEEK_END || (origin == SEEK_SET && offset < 0)) return -1;
    long position;
    return SysSeek(stream->handle, origin, offset, &position);
}

long ftell(FILE* stream) {
    long position;
    return SysSeek(stream->handle, SEEK_CUR, 0, &position) ? -1L : position;
}

// Nothing is buffered here; the target may still hold a file's data.
int fflush(FILE* stream) {
    if (stream == stdin || stream == stdout) return 0;
    return SysCommit(stream->handle) ? EOF : 0;
}

int remove(const char* name) { return SysDelete(name); }

uint8_t CutFile(FILE* file, long length) { return SysTruncate(file->handle, length) == 0; }

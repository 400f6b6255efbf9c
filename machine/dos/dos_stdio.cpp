// Streams of the DOS runtime over DOS handles, without buffers: every call
// reaches DOS before it returns. Standard input and output are text streams
// (CR LF on the device, "\n" in the program; Ctrl-Z ends the input); files
// are binary. DOS errors become the C failures: NULL, short counts, nonzero.
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include "machine/dos/dos_calls.h"
#include "machine/dos/format.h"

struct DosFile {
    uint16_t handle;
    uint8_t inUse;
    uint8_t text;
    uint8_t atEnd;      // text input: Ctrl-Z or the end was read
    int16_t lookahead;  // text input: the byte read behind a CR, or -1
    uint8_t error;      // a read or write that DOS failed (ferror)
};

namespace {

const uint8_t DOS_READ = 0x3F;
const uint8_t DOS_WRITE = 0x40;
const int FILE_SLOTS = 4;

DosFile g_Input = {0, 1, 1, 0, -1, 0};
DosFile g_Output = {1, 1, 1, 0, -1, 0};
DosFile g_Files[FILE_SLOTS];

// One read or write call on the handle; returns the bytes moved, 0 on error,
// which also sets the stream's error indicator. Every buffer lies in the
// program's 64 KiB segment, so the count fits CX.
uint16_t Transfer(uint8_t function, DosFile* f, const void* data, size_t length) {
    DosRegs regs = {uint16_t(function << 8), f->handle, uint16_t(length), DosOffset(data)};
    if (!DosCall(&regs)) return regs.ax;
    f->error = 1;
    return 0;
}

// Writes text with each "\n" as "\r\n"; returns the bytes of text written.
size_t WriteText(DosFile* f, const char* text, size_t length) {
    size_t done = 0;
    while (done < length) {
        size_t run = 0;
        while (done + run < length && text[done + run] != '\n') ++run;
        // No empty writes: on a file, a write of 0 bytes truncates it there.
        if (run && Transfer(DOS_WRITE, f, text + done, run) != run) return done;
        done += run;
        if (done == length) break;
        if (Transfer(DOS_WRITE, f, "\r\n", 2) != 2) return done;
        ++done;
    }
    return done;
}

int ReadByte(DosFile* f) {
    unsigned char c = 0;
    return Transfer(DOS_READ, f, &c, 1) == 1 ? c : EOF;
}

// The next byte of a text stream; Ctrl-Z or the end of the data ends it.
int NextTextByte(DosFile* f) {
    if (f->lookahead >= 0) {
        const int c = f->lookahead;
        f->lookahead = -1;
        return c;
    }
    if (f->atEnd) return EOF;
    const int c = ReadByte(f);
    if (c == EOF || c == 0x1A) {
        f->atEnd = 1;
        return EOF;
    }
    return c;
}

// The next character of a text stream: CR LF reads as "\n".
int ReadTextChar(DosFile* f) {
    const int c = NextTextByte(f);
    if (c != '\r') return c;
    const int next = NextTextByte(f);
    if (next == '\n') return '\n';
    if (next != EOF) f->lookahead = int16_t(next);
    return '\r';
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

// DOS positions are unsigned 32-bit: FAT32 files reach 4 GiB - 1.
int Seek(DosFile* f, uint8_t origin, long offset, uint32_t* position) {
    const uint32_t distance = uint32_t(offset);
    DosRegs regs = {uint16_t(0x4200 | origin), f->handle, uint16_t(distance >> 16), uint16_t(distance)};
    if (DosCall(&regs)) return -1;
    *position = uint32_t(regs.dx) << 16 | regs.ax;
    return 0;
}

// 1 when the handle is a character device (IOCTL get device information,
// bit 7), not a file on a disk. A DOS without the call has files only.
uint8_t IsDevice(uint16_t handle) {
    DosRegs regs = {0x4400, handle, 0, 0};
    return !DosCall(&regs) && (regs.dx & 0x80);
}

// Opens an existing file (access 0 read, 2 read/write) or creates and
// truncates one (access 0xFF); returns the handle, or -1.
long OpenHandle(const char* name, uint8_t access) {
    DosRegs regs = {uint16_t(access == 0xFF ? 0x3C00 : 0x3D00 | access), 0, 0, DosOffset(name)};
    return DosCall(&regs) ? -1 : regs.ax;
}

// Returns 1 when DOS refused to close the handle.
uint8_t CloseHandle(uint16_t handle) {
    DosRegs regs = {0x3E00, handle, 0, 0};
    return DosCall(&regs);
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

char* fgets(char* line, int size, FILE* stream) {
    int n = 0;
    while (n < size - 1) {
        const int c = stream->text ? ReadTextChar(stream) : ReadByte(stream);
        if (c == EOF) break;
        line[n++] = char(c);
        if (c == '\n') break;
    }
    if (n == 0) return NULL;
    line[n] = 0;
    return line;
}

FILE* fopen(const char* name, const char* mode) {
    bool update = false;
    for (const char* m = mode + 1; *m; ++m)
        if (*m == '+') update = true;
    uint8_t access;
    if (mode[0] == 'r')
        access = update ? 2 : 0;
    else if (mode[0] == 'w' && !update)
        access = 0xFF;
    else
        return NULL;
    for (DosFile& f : g_Files) {
        if (f.inUse) continue;
        const long handle = OpenHandle(name, access);
        if (handle < 0) return NULL;
        f = DosFile{uint16_t(handle), 1, 0, 0, -1, 0};
        return &f;
    }
    return NULL;
}

int fclose(FILE* stream) {
    stream->inUse = 0;
    return CloseHandle(stream->handle) ? EOF : 0;
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    if (!size) return 0;
    return Transfer(DOS_READ, stream, data, size * count) / size;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (!size || !count) return 0;
    const size_t length = size * count;
    const size_t written = stream->text ? WriteText(stream, static_cast<const char*>(data), length)
                                        : Transfer(DOS_WRITE, stream, data, length);
    return written / size;
}

int ferror(FILE* stream) { return stream->error; }

int fseek(FILE* stream, long offset, int origin) {
    if (origin < SEEK_SET || origin > SEEK_END || (origin == SEEK_SET && offset < 0)) return -1;
    uint32_t position;
    return Seek(stream, uint8_t(origin), offset, &position);
}

long ftell(FILE* stream) {
    uint32_t position;
    return Seek(stream, SEEK_CUR, 0, &position) ? -1L : long(position);
}

int fflush(FILE*) { return 0; }  // nothing is buffered

int stat(const char* name, struct stat* status) {
    DosRegs attributes = {0x4300, 0, 0, DosOffset(name)};
    if (DosCall(&attributes)) return -1;
    status->st_size = 0;
    status->st_mode = S_IFREG;
    if (attributes.cx & 0x10) {
        status->st_mode = S_IFDIR;
        return 0;
    }
    const long handle = OpenHandle(name, 0);
    if (handle < 0) return -1;
    DosFile f = {uint16_t(handle), 1, 0, 0, -1, 0};
    uint32_t size = 0;
    int failed = 0;
    if (IsDevice(f.handle))
        status->st_mode = S_IFCHR;
    else
        failed = Seek(&f, SEEK_END, 0, &size);
    status->st_size = size;
    CloseHandle(f.handle);
    return failed ? -1 : 0;
}

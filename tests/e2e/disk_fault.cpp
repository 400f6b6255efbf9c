// libtvn_disk_fault.so: preloaded into the host tvnprog by the end-to-end
// test (and linked into test_image), it makes one file fail as a failing disk
// or file server does, the way tvnpc's --fail-read and --fail-close do for
// TVNPROG.COM. TVN_READ_FAULT_FILE names the file whose reads fail (any path
// to it), TVN_READ_FAULT_FROM the first byte whose read fails: an fread of a
// stream of that file that would deliver a byte at or past it delivers
// nothing and sets the stream's error indicator; TVN_READ_FAULT_COUNT, when
// set, is how many such reads fail before the disk reads again.
// TVN_CLOSE_FAULT_FILE names a file whose every fclose fails (with the stream
// closed all the same), as a redirector's close after a failed write-behind.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

std::mutex g_lock;
std::set<FILE*> g_faulty;  // streams of the file whose reads fail
std::set<FILE*> g_failed;  // streams whose read failed
unsigned long long g_readsFailed = 0;

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool SameFile(const char* variable, const struct stat& file) {
    const char* named = std::getenv(variable);
    struct stat other {};
    return named && ::stat(named, &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino;
}

FILE* Track(FILE* stream, const struct stat& file) {
    if (stream && SameFile("TVN_READ_FAULT_FILE", file)) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_faulty.insert(stream);
    }
    return stream;
}

FILE* Track(FILE* stream, const char* name) {
    struct stat file {};
    return stream && ::stat(name, &file) == 0 ? Track(stream, file) : stream;
}

unsigned long long Setting(const char* variable, unsigned long long otherwise) {
    const char* text = std::getenv(variable);
    return text ? std::strtoull(text, nullptr, 0) : otherwise;
}

}  // namespace

extern "C" {

FILE* fopen(const char* name, const char* mode) {
    return Track(Next<FILE* (*)(const char*, const char*)>("fopen")(name, mode), name);
}

FILE* fopen64(const char* name, const char* mode) {
    return Track(Next<FILE* (*)(const char*, const char*)>("fopen64")(name, mode), name);
}

FILE* fdopen(int fd, const char* mode) {
    FILE* stream = Next<FILE* (*)(int, const char*)>("fdopen")(fd, mode);
    struct stat file {};
    return stream && ::fstat(fd, &file) == 0 ? Track(stream, file) : stream;
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_faulty.count(stream) && size && count && g_readsFailed < Setting("TVN_READ_FAULT_COUNT", ~0ull)) {
            const long position = std::ftell(stream);
            if (position < 0 || (unsigned long long)position + size * count > Setting("TVN_READ_FAULT_FROM", 0)) {
                ++g_readsFailed;
                g_failed.insert(stream);
                return 0;
            }
        }
    }
    return Next<size_t (*)(void*, size_t, size_t, FILE*)>("fread")(data, size, count, stream);
}

int ferror(FILE* stream) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_failed.count(stream)) return 1;
    }
    return Next<int (*)(FILE*)>("ferror")(stream);
}

int fclose(FILE* stream) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_faulty.erase(stream);
        g_failed.erase(stream);
    }
    struct stat file {};
    const bool fail = ::fstat(fileno(stream), &file) == 0 && SameFile("TVN_CLOSE_FAULT_FILE", file);
    const int closed = Next<int (*)(FILE*)>("fclose")(stream);
    if (!fail) return closed;
    errno = EIO;
    return EOF;
}

}  // extern "C"

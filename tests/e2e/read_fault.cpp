// libtvn_read_fault.so: preloaded into the host tvnprog by the end-to-end
// test (and linked into test_image), it makes the reads of one file fail as
// on a failing disk, the way tvnpc's --fail-read does for TVNPROG.COM. TVN_READ_FAULT_FILE names the
// file (any path to it), TVN_READ_FAULT_FROM the first byte whose read fails:
// an fread of a stream of that file that would deliver a byte at or past it
// delivers nothing and sets the stream's error indicator.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

std::mutex g_lock;
std::set<FILE*> g_faulty;  // streams of the file
std::set<FILE*> g_failed;  // streams whose read failed

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool IsFaultyFile(const char* name) {
    const char* faulty = std::getenv("TVN_READ_FAULT_FILE");
    struct stat a {}, b {};
    return faulty && ::stat(faulty, &a) == 0 && ::stat(name, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FILE* Track(FILE* stream, const char* name) {
    if (stream && IsFaultyFile(name)) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_faulty.insert(stream);
    }
    return stream;
}

}  // namespace

extern "C" {

FILE* fopen(const char* name, const char* mode) {
    return Track(Next<FILE* (*)(const char*, const char*)>("fopen")(name, mode), name);
}

FILE* fopen64(const char* name, const char* mode) {
    return Track(Next<FILE* (*)(const char*, const char*)>("fopen64")(name, mode), name);
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_faulty.count(stream) && size && count) {
            const long position = std::ftell(stream);
            const char* fromText = std::getenv("TVN_READ_FAULT_FROM");
            const unsigned long long from = fromText ? std::strtoull(fromText, nullptr, 0) : 0;
            if (position < 0 || (unsigned long long)position + size * count > from) {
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
    return Next<int (*)(FILE*)>("fclose")(stream);
}

}  // extern "C"

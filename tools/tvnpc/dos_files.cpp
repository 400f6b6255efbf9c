#include "tools/tvnpc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/tvnpc/share_mode.h"

namespace tvnpc {

namespace {

constexpr uint16_t ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint16_t ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint16_t ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint16_t DOS_WRITE_FAULT = 0x1D;
constexpr uint16_t DOS_READ_FAULT = 0x1E;
constexpr uint16_t INFO_DEVICE = 0x80;  // device information: a character device
constexpr uint16_t INFO_DRIVE_C = 2;    // device information of a file: its drive, 0 = A:
// A file position from 2 GiB up is "before the start" in DOS's signed arithmetic: no I/O there.
constexpr uint32_t NEGATIVE_POSITION = 0x80000000u;

// Creating a file opens it for reading and writing in compatibility mode.
constexpr host::ShareMode CREATE_SHARE{true, true, false, false};

// The share claim of a new descriptor; a created file is emptied only once no
// open elsewhere denies writing to it. Devices know no sharing and have
// nothing to empty. Returns 0, or the DOS error with FD closed.
uint16_t Claim(int fd, const host::ShareMode& share, bool empty) {
    struct stat st {};
    uint16_t error = 0;
    if (::fstat(fd, &st) != 0)
        error = DOS_ACCESS_DENIED;
    else if (S_ISREG(st.st_mode) && !host::ClaimShare(fd, share))
        error = DOS_SHARING_VIOLATION;
    else if (S_ISREG(st.st_mode) && empty && ::ftruncate(fd, 0) != 0)
        error = DOS_ACCESS_DENIED;
    if (error) ::close(fd);
    return error;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

DosResult Error(uint16_t code) { return {code, 0}; }
DosResult Value(uint32_t value) { return {0, value}; }

}  // namespace

DosFiles::~DosFiles() { closeAll(); }

void DosFiles::closeAll() {
    for (OpenFile& f : files_) {
        if (f.fd >= 0) ::close(f.fd);
        f = OpenFile{};
    }
}

bool DosFiles::isConsole(uint16_t handle) const {
    return handle >= FIRST_FILE_HANDLE && handle < HANDLES && files_[handle].dosDevice == DosDevice::Con;
}

// The bench's files are the hardware's, not the disk's: a hard link on drive C:
// to one of them is as hidden as its name in the bench.
bool DosFiles::hiddenFile(int fd) const {
    struct stat file {};
    return ::fstat(fd, &file) != 0 || hidden(file);
}

bool DosFiles::hidden(const struct stat& file) const {
    if (hidden_.empty()) return false;
    std::error_code ec;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(hidden_, ec)) {
        struct stat other {};
        if (::stat(entry.path().c_str(), &other) == 0 && SameFile(file, other)) return true;
    }
    return false;
}

bool DosFiles::names(const std::string& dosName, const std::filesystem::path& host) const {
    return !dosName.empty() && resolve(dosName).host == host;
}

DosFiles::OpenFile* DosFiles::find(uint16_t handle) {
    if (handle < FIRST_FILE_HANDLE || handle >= HANDLES || !files_[handle].open()) return nullptr;
    return &files_[handle];
}

DosResult DosFiles::adopt(int fd, bool readable, bool writable, DosDevice dosDevice) {
    for (uint16_t h = FIRST_FILE_HANDLE; h < HANDLES; ++h) {
        if (files_[h].open()) continue;
        files_[h] = OpenFile{};
        files_[h].fd = fd;
        files_[h].readable = readable;
        files_[h].writable = writable;
        files_[h].dosDevice = dosDevice;
        files_[h].device = dosDevice != DosDevice::None;
        return Value(h);
    }
    if (fd >= 0) ::close(fd);
    return Error(DOS_TOO_MANY_OPEN_FILES);
}

// A device this PC lacks fails to open as on a DOS whose driver finds no
// such hardware; its name never becomes a host file.
DosResult DosFiles::openDevice(DosDevice dosDevice, bool readable, bool writable) {
    if (dosDevice == DosDevice::Absent) return Error(DOS_ACCESS_DENIED);
    return adopt(-1, readable, writable, dosDevice);
}

DosResult DosFiles::create(const std::string& name) {
    const ResolvedPath path = resolve(name);
    if (path.error) return Error(path.error);
    if (path.device != DosDevice::None) return openDevice(path.device, true, true);
    struct stat st {};
    if (path.exists && ::stat(path.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Error(DOS_ACCESS_DENIED);
    // The resolved path ends in no link: one that appeared since is not followed.
    const int fd = ::open(path.host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
    if (fd < 0) return Error(DOS_ACCESS_DENIED);
    if (hiddenFile(fd)) {
        ::close(fd);
        return Error(DOS_ACCESS_DENIED);
    }
    if (const uint16_t refused = Claim(fd, CREATE_SHARE, true)) return Error(refused);
    const DosResult result = adopt(fd, true, true);
    if (!result.error) files_[result.value].failClose = names(faults_.closeName, path.host);
    return result;
}

DosResult DosFiles::open(const std::string& name, uint8_t mode) {
    const uint8_t access = mode & 0x07;
    const std::optional<host::ShareMode> share = DosShareMode(mode);
    if (access > 2 || !share) return Error(DOS_INVALID_ACCESS);
    const ResolvedPath path = resolve(name);
    if (path.error) return Error(path.error);
    if (path.device != DosDevice::None) return openDevice(path.device, access != 1, access != 0);
    if (!path.exists) return Error(DOS_FILE_NOT_FOUND);
    struct stat st {};
    if (::stat(path.host.c_str(), &st) != 0) return Error(DOS_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode)) return Error(DOS_ACCESS_DENIED);
    // DOS sizes and positions are 32 bits: a larger file would show its size modulo 4 GiB.
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > UINT32_MAX) return Error(DOS_ACCESS_DENIED);
    static constexpr int FLAGS[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // A FIFO or device stands for a DOS character device; opening it must not wait for a peer.
    // A file is readable for the share claim's locks also when the program only writes.
    const bool device = !S_ISREG(st.st_mode);
    const int flags = device ? FLAGS[access] | O_NONBLOCK : access == 0 ? O_RDONLY : O_RDWR;
    const int fd = ::open(path.host.c_str(), flags | O_NOFOLLOW);
    if (fd < 0) return Error(DOS_ACCESS_DENIED);
    if (hiddenFile(fd)) {
        ::close(fd);
        return Error(DOS_ACCESS_DENIED);
    }
    if (const uint16_t refused = Claim(fd, *share, false)) return Error(refused);
    const DosResult result = adopt(fd, access != 1, access != 0);
    if (!result.error) {
        OpenFile& f = files_[result.value];
        f.device = device;
        if (faults_.read && names(faults_.read->name, path.host)) f.failFrom = faults_.read->from;
        f.failClose = names(faults_.closeName, path.host);
    }
    return result;
}

DosResult DosFiles::close(uint16_t handle) {
    OpenFile* f = find(handle);
    if (!f) return Error(DOS_INVALID_HANDLE);
    if (f->fd >= 0) ::close(f->fd);
    const bool fail = f->failClose;
    *f = OpenFile{};
    return fail ? Error(DOS_WRITE_FAULT) : Value(0);
}

// DOS refuses to delete a read-only file, a directory or a device.
DosResult DosFiles::remove(const std::string& name) {
    const ResolvedPath path = resolve(name);
    if (path.error) return Error(path.error);
    if (path.device != DosDevice::None) return Error(DOS_ACCESS_DENIED);
    struct stat st {};
    if (!path.exists || ::lstat(path.host.c_str(), &st) != 0) return Error(DOS_FILE_NOT_FOUND);
    if (!S_ISREG(st.st_mode) || ::access(path.host.c_str(), W_OK) != 0 || hidden(st)) return Error(DOS_ACCESS_DENIED);
    return ::unlink(path.host.c_str()) == 0 ? Value(0) : Error(DOS_ACCESS_DENIED);
}

// DOS renames a file only to a name that is free.
DosResult DosFiles::rename(const std::string& from, const std::string& to) {
    const ResolvedPath source = resolve(from), target = resolve(to);
    if (source.error) return Error(source.error);
    if (target.error) return Error(target.error);
    if (source.device != DosDevice::None || target.device != DosDevice::None) return Error(DOS_ACCESS_DENIED);
    struct stat st {};
    if (!source.exists || ::lstat(source.host.c_str(), &st) != 0) return Error(DOS_FILE_NOT_FOUND);
    if (target.exists || hidden(st)) return Error(DOS_ACCESS_DENIED);
    return ::rename(source.host.c_str(), target.host.c_str()) == 0 ? Value(0) : Error(DOS_ACCESS_DENIED);
}

// The host's page cache is this PC's disk: there is nothing to hand on.
DosResult DosFiles::commit(uint16_t handle) { return find(handle) ? Value(0) : Error(DOS_INVALID_HANDLE); }

DosResult DosFiles::read(uint16_t handle, void* data, uint16_t count) {
    OpenFile* f = find(handle);
    if (!f) return Error(DOS_INVALID_HANDLE);
    if (!f->readable || f->position >= NEGATIVE_POSITION) return Error(DOS_ACCESS_DENIED);
    if (f->dosDevice != DosDevice::None) return Value(0);  // NUL reads as empty
    if (count && uint64_t(f->position) + count > f->failFrom && readFaultsLeft_) {
        if (readFaultsLeft_ != UINT32_MAX) --readFaultsLeft_;
        return Error(DOS_READ_FAULT);
    }
    const ssize_t n = ::pread(f->fd, data, count, off_t(f->position));
    if (n < 0) return Error(DOS_ACCESS_DENIED);
    f->position += uint32_t(n);
    return Value(uint32_t(n));
}

DosResult DosFiles::write(uint16_t handle, const void* data, uint16_t count) {
    OpenFile* f = find(handle);
    if (!f) return Error(DOS_INVALID_HANDLE);
    if (!f->writable || f->position >= NEGATIVE_POSITION) return Error(DOS_ACCESS_DENIED);
    if (f->dosDevice != DosDevice::None) return Value(count);  // NUL takes everything
    if (count == 0) return ::ftruncate(f->fd, off_t(f->position)) == 0 ? Value(0) : Error(DOS_ACCESS_DENIED);
    const ssize_t n = ::pwrite(f->fd, data, count, off_t(f->position));
    if (n < 0) return Error(DOS_ACCESS_DENIED);
    f->position += uint32_t(n);
    return Value(uint32_t(n));
}

DosResult DosFiles::seek(uint16_t handle, uint8_t origin, int32_t distance) {
    OpenFile* f = find(handle);
    if (!f) return Error(DOS_INVALID_HANDLE);
    if (f->dosDevice != DosDevice::None) return Value(0);  // a device has no position
    uint32_t base = 0;
    if (origin == 1) {
        base = f->position;
    } else if (origin == 2) {
        struct stat st {};
        if (::fstat(f->fd, &st) != 0) return Error(DOS_ACCESS_DENIED);
        base = uint32_t(st.st_size);
    } else if (origin != 0) {
        return Error(DOS_INVALID_FUNCTION);
    }
    // DOS lets the pointer go before the start without an error; I/O there fails.
    f->position = base + uint32_t(distance);
    return Value(f->position);
}

DosResult DosFiles::attributes(const std::string& name) {
    const ResolvedPath path = resolve(name);
    if (path.error) return Error(path.error);
    if (path.device == DosDevice::Absent) return Error(DOS_FILE_NOT_FOUND);
    if (path.device != DosDevice::None) return Value(0);
    struct stat st {};
    if (!path.exists || ::stat(path.host.c_str(), &st) != 0) return Error(DOS_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode)) return Value(ATTRIBUTE_DIRECTORY);
    return Value(ATTRIBUTE_ARCHIVE | (::access(path.host.c_str(), W_OK) == 0 ? 0 : ATTRIBUTE_READ_ONLY));
}

DosResult DosFiles::information(uint16_t handle) {
    OpenFile* f = find(handle);
    if (!f) return Error(DOS_INVALID_HANDLE);
    return Value(f->device ? INFO_DEVICE : INFO_DRIVE_C);
}

}  // namespace tvnpc

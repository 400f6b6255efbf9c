// The file handles of the emulated DOS: handles 0 to 4 are the standard
// devices (kept by the caller), files get the handles from 5 up to the 20 of
// a process's handle table. Each call answers like its INT 21h function:
// a result, or a DOS error code. NUL opens as a device that takes every write
// and reads as empty; CON opens as a console handle, whose reads and writes
// the caller takes to the console; the devices this PC lacks do not open.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/tvnpc/dos_path.h"

namespace tvnpc {

// A disk fault of one file, for tests: the reads of the file NAME (a DOS
// name on drive C:) that would deliver a byte at or past FROM fail, as a read
// fault does on a failing disk; only the first COUNT of them when the fault
// is a passing one.
struct ReadFault {
    std::string name;
    uint32_t from = 0;
    uint32_t count = UINT32_MAX;
};

// The disk faults of a run: reads of one file, and every close of the file
// CLOSENAME (when not empty), which fails as a network redirector's close
// does when its write-behind failed (the handle is closed all the same).
struct DiskFaults {
    std::optional<ReadFault> read;
    std::string closeName;
};

struct DosResult {
    uint16_t error = 0;  // 0: success
    uint32_t value = 0;  // handle, byte count, position or attributes
};

class DosFiles {
public:
    static constexpr uint16_t FIRST_FILE_HANDLE = 5;
    static constexpr uint16_t HANDLES = 20;

    // HIDDEN, when not empty, is a directory below ROOT that is no part of
    // drive C:, neither by name nor through a hard link to one of its files.
    explicit DosFiles(std::filesystem::path root, DiskFaults faults = {}, std::filesystem::path hidden = {})
        : root_(std::move(root)), hidden_(std::move(hidden)), faults_(std::move(faults)),
          readFaultsLeft_(faults_.read ? faults_.read->count : 0) {}
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    DosResult create(const std::string& name);                  // 3Ch: created or truncated, read/write
    DosResult open(const std::string& name, uint8_t mode);      // 3Dh: access bits 0-2, sharing 4-6
    DosResult close(uint16_t handle);                           // 3Eh
    DosResult remove(const std::string& name);                  // 41h
    DosResult rename(const std::string& from, const std::string& to);  // 56h
    DosResult commit(uint16_t handle);                          // 68h
    DosResult read(uint16_t handle, void* data, uint16_t count);          // 3Fh
    DosResult write(uint16_t handle, const void* data, uint16_t count);   // 40h: 0 bytes truncate there
    DosResult seek(uint16_t handle, uint8_t origin, int32_t distance);    // 42h
    DosResult attributes(const std::string& name);              // 4300h
    DosResult information(uint16_t handle);                     // 4400h: device information word
    void closeAll();                                            // at the end of the process
    bool isConsole(uint16_t handle) const;                      // an open handle of CON

private:
    struct OpenFile {
        int fd = -1;                             // -1 for NUL and CON
        bool readable = false, writable = false;
        uint32_t position = 0;
        bool device = false;                     // not a regular host file
        uint64_t failFrom = UINT64_MAX;          // reads reaching this byte fail
        bool failClose = false;
        DosDevice dosDevice = DosDevice::None;   // NUL or CON
        bool open() const { return fd >= 0 || dosDevice != DosDevice::None; }
    };
    DosResult adopt(int fd, bool readable, bool writable, DosDevice dosDevice = DosDevice::None);
    DosResult openDevice(DosDevice dosDevice, bool readable, bool writable);
    OpenFile* find(uint16_t handle);
    ResolvedPath resolve(const std::string& name) const { return ResolveDosPath(root_, name, hidden_); }
    bool hidden(const struct stat& file) const;  // FILE is one of HIDDEN's files, under whatever name
    bool hiddenFile(int fd) const;               // ... the file of FD
    bool names(const std::string& dosName, const std::filesystem::path& host) const;

    std::filesystem::path root_, hidden_;
    DiskFaults faults_;
    uint32_t readFaultsLeft_;
    std::array<OpenFile, HANDLES> files_{};
};

}  // namespace tvnpc

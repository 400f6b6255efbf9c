// The file handles of the emulated DOS: handles 0 to 4 are the standard
// devices (kept by the caller), files get the handles from 5 up to the 20 of
// a process's handle table. Each call answers like its INT 21h function:
// a result, or a DOS error code.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tvnpc {

// A disk fault of one file, for tests: every read of the file NAME (a DOS
// name on drive C:) that would deliver a byte at or past FROM fails, as a
// read fault does on a failing disk.
struct ReadFault {
    std::string name;
    uint32_t from = 0;
};

struct DosResult {
    uint16_t error = 0;  // 0: success
    uint32_t value = 0;  // handle, byte count, position or attributes
};

class DosFiles {
public:
    static constexpr uint16_t FIRST_FILE_HANDLE = 5;
    static constexpr uint16_t HANDLES = 20;

    explicit DosFiles(std::filesystem::path root, std::optional<ReadFault> readFault = std::nullopt)
        : root_(std::move(root)), readFault_(std::move(readFault)) {}
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    DosResult create(const std::string& name);                  // 3Ch: created or truncated, read/write
    DosResult open(const std::string& name, uint8_t mode);      // 3Dh: access in bits 0-2
    DosResult close(uint16_t handle);                           // 3Eh
    DosResult read(uint16_t handle, void* data, uint16_t count);          // 3Fh
    DosResult write(uint16_t handle, const void* data, uint16_t count);   // 40h: 0 bytes truncate there
    DosResult seek(uint16_t handle, uint8_t origin, int32_t distance);    // 42h
    DosResult attributes(const std::string& name);              // 4300h
    DosResult information(uint16_t handle);                     // 4400h: device information word
    void closeAll();                                            // at the end of the process

private:
    struct OpenFile {
        int fd = -1;
        bool readable = false, writable = false;
        uint32_t position = 0;
        bool device = false;                     // not a regular host file
        uint64_t failFrom = UINT64_MAX;          // reads reaching this byte fail
    };
    DosResult adopt(int fd, bool readable, bool writable);
    OpenFile* find(uint16_t handle);

    std::filesystem::path root_;
    std::optional<ReadFault> readFault_;
    std::array<OpenFile, HANDLES> files_{};
};

}  // namespace tvnpc

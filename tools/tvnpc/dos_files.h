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

struct DosResult {
    uint16_t error = 0;  // 0: success
    uint32_t value = 0;  // handle, byte count, position or attributes
};

class DosFiles {
public:
    static constexpr uint16_t FIRST_FILE_HANDLE = 5;
    static constexpr uint16_t HANDLES = 20;

    explicit DosFiles(std::filesystem::path root) : root_(std::move(root)) {}
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    DosResult create(const std::string& name);                  // 3Ch: created or truncated, read/write
    DosResult open(const std::string& name, uint8_t mode);      // 3Dh: access bits 0-2, sharing 4-6
    DosResult close(uint16_t handle);                           // 3Eh
    DosResult read(uint16_t handle, void* data, uint16_t count);          // 3Fh
    DosResult write(uint16_t handle, const void* data, uint16_t count);   // 40h: 0 bytes truncate there
    DosResult seek(uint16_t handle, uint8_t origin, int32_t distance);    // 42h
    DosResult attributes(const std::string& name);              // 4300h
    void closeAll();                                            // at the end of the process

private:
    struct OpenFile {
        int fd = -1;
        bool readable = false, writable = false;
        uint32_t position = 0;
    };
    DosResult adopt(int fd, bool readable, bool writable);
    OpenFile* find(uint16_t handle);

    std::filesystem::path root_;
    std::array<OpenFile, HANDLES> files_{};
};

}  // namespace tvnpc

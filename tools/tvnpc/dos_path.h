// DOS path names on drive C:, whose root is one host directory. A name may
// carry the drive "C:", a leading "\" and directories separated by "\" or "/";
// every part must be an 8.3 name. Parts match host entries without regard to
// case (an entry whose name is no 8.3 name is invisible to DOS); a new file
// takes the name as the program gave it. No name reaches outside the root or
// into a hidden directory below it (the bench): ".." at the root, another
// drive, and links that lead out are refused; a link as the last part is
// followed only to an entry that exists, so a dangling one creates nothing.
// A last part named like a DOS device, with any extension, is that device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tvnpc {

// DOS error codes of INT 21h.
constexpr uint16_t DOS_INVALID_FUNCTION = 0x01;
constexpr uint16_t DOS_FILE_NOT_FOUND = 0x02;
constexpr uint16_t DOS_PATH_NOT_FOUND = 0x03;
constexpr uint16_t DOS_TOO_MANY_OPEN_FILES = 0x04;
constexpr uint16_t DOS_ACCESS_DENIED = 0x05;
constexpr uint16_t DOS_INVALID_HANDLE = 0x06;
constexpr uint16_t DOS_INVALID_ACCESS = 0x0C;
constexpr uint16_t DOS_SHARING_VIOLATION = 0x20;

bool IsShortName(const std::string& part);

// NUL and CON are there; PRN, AUX, COM1-COM4, LPT1-LPT3 and CLOCK$ name
// hardware the emulated PC does not have.
enum class DosDevice : uint8_t { None, Nul, Con, Absent };

struct ResolvedPath {
    std::filesystem::path host;  // the host path the name stands for; empty for a device
    bool exists = false;         // an entry of that name is there
    DosDevice device = DosDevice::None;
    uint16_t error = 0;          // when not 0, the DOS error and nothing else is valid
};

// The host path of NAME; the last part need not exist (for creating a file).
// HIDDEN, when not empty, is a directory that is no part of drive C:.
ResolvedPath ResolveDosPath(const std::filesystem::path& root, const std::string& name,
                            const std::filesystem::path& hidden = {});

}  // namespace tvnpc

#include "tools/tvnpc/share_mode.h"

namespace tvnpc {

std::optional<host::ShareMode> DosShareMode(uint8_t mode) {
    enum : uint8_t { COMPATIBILITY, DENY_READ_WRITE, DENY_WRITE, DENY_READ, DENY_NONE };
    const uint8_t access = mode & 0x07, sharing = (mode >> 4) & 0x07;
    if (sharing > DENY_NONE) return std::nullopt;
    host::ShareMode claim;
    claim.read = access != 1;
    claim.write = access != 0;
    claim.denyRead = sharing == DENY_READ_WRITE || sharing == DENY_READ;
    claim.denyWrite = sharing == DENY_READ_WRITE || sharing == DENY_WRITE;
    return claim;
}

}  // namespace tvnpc

// The sharing field of a DOS open mode (INT 21h 3Dh, AL bits 4-6) as the
// claim that machine/host/file_sharing.h enforces between the emulated PC's opens and
// every other station's.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/host/file_sharing.h"

namespace tvnpc {

// The claim of an open with MODE (access in bits 0-2, read 0, write 1, both 2);
// none for a sharing field above "deny none". Compatibility mode counts as
// deny none: it conflicts only with opens that deny what it does.
std::optional<host::ShareMode> DosShareMode(uint8_t mode);

}  // namespace tvnpc

// The kernel's texts that the Linux layer reads (a function's directory name,
// its resource listing, the lockdown state), each parsed out of a buffer of
// exactly its length, so AddressSanitizer sees any read past it. A name is
// taken only when it prints back as itself; a listing only with every used
// region ending at or after its start; a lockdown mode only as the lower-case
// word between brackets. Input: a selector byte (0 name, 1 listing, 2
// lockdown), then the text.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/require.h"
#include "machine/linux/sysfs_text.h"

namespace {

void Name(const uint8_t* data, size_t size) {
    std::vector<char> name(data, data + size);
    name.push_back('\0');
    uint16_t domain;
    uint8_t bus, devFunc;
    if (!ParseFunctionName(name.data(), &domain, &bus, &devFunc)) return;
    char again[16];
    std::snprintf(again, sizeof again, "%04x:%02x:%02x.%x", domain, bus, devFunc >> 3, devFunc & 7);
    Require(std::strcmp(again, name.data()) == 0);
}

void Listing(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    PciResource bars[PCI_BARS];
    if (!ParseResources(text.data(), text.size(), bars)) return;
    for (const PciResource& bar : bars) Require(!ResourceUsed(bar) || bar.start <= bar.end);
}

void Lockdown(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    char mode[16];
    if (!ParseLockdown(text.data(), text.size(), mode, sizeof mode)) return;
    const size_t length = std::strlen(mode);
    Require(length > 0 && length < sizeof mode);
    for (size_t i = 0; i < length; ++i) Require(mode[i] >= 'a' && mode[i] <= 'z');
    Require(std::memchr(text.data(), '[', text.size()) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
    case 0: Name(data + 1, size - 1); break;
    case 1: Listing(data + 1, size - 1); break;
    default: Lockdown(data + 1, size - 1); break;
    }
    return 0;
}

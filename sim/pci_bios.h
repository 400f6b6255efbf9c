// The PCI BIOS of the simulated PC: a list of functions with their
// configuration space, find-device by ID and index, read-configuration-word.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct PciFunction {
    uint8_t bus = 0;
    uint8_t devFunc = 0;
    std::array<uint16_t, 128> config{};  // 256 bytes of configuration space, as words

    uint16_t vendorId() const { return config[0]; }
    uint16_t deviceId() const { return config[1]; }
    uint32_t bar2() const { return config[0x18 / 2] | uint32_t(config[0x1A / 2]) << 16; }  // register at 0x18
    void setIds(uint16_t vendor, uint16_t device) { config[0] = vendor; config[1] = device; }
    void setBar2(uint32_t value) { config[0x18 / 2] = uint16_t(value); config[0x1A / 2] = uint16_t(value >> 16); }
    uint16_t busDevFunc() const { return uint16_t(bus << 8 | devFunc); }
};

// What a BIOS call hands back.
struct PciResult {
    bool carry = true;
    uint8_t ah = 0;
    uint8_t bh = 0;
    uint8_t bl = 0;
    uint16_t cx = 0;
};

class PciBios {
public:
    static constexpr uint8_t DEVICE_NOT_FOUND = 0x86;
    static constexpr uint8_t BAD_REGISTER_NUMBER = 0x87;
    static constexpr uint8_t FUNC_NOT_SUPPORTED = 0x81;

    PciResult findDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index) const;
    PciResult readConfigWord(uint16_t busDevFunc, uint16_t offset) const;

    bool present = true;  // a machine without a PCI BIOS: every call fails
    std::vector<PciFunction> functions;  // in the order the BIOS enumerates them
};

}  // namespace sim

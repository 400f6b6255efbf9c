/*
 * Turns a colon-separated adapter description into a sim::AdapterSpec. The text is split, the
 * number of fields checked, and then kind, chip and numbers are parsed in turn; the first problem
 * fills the error text and ends the parse with no value. The short form takes its bus and base
 * address from the adapter's index.
 */
#include "tools/tvnbench/adapter_arg.h"

#include <vector>

#include "tools/benchdir/bench_values.h"

namespace {

// The parts are views into the caller's text and are valid only as long as it is. Empty parts are
// kept, so "io::4100" gives three parts and a missing field cannot shift the later ones.
std::vector<std::string_view> SplitAtColons(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string_view::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    return parts;
}

// A base address register of the adapter's kind that nothing else on the bench uses: I/O ports
// 0xE000, 0xE100, ...; memory at 0xFE900000, 0xFEB00000, ... (above 1 MiB, bit 20 set).
uint32_t DefaultBar(sim::ControllerKind kind, size_t index) {
    // Bit 0 of a base address register marks I/O space, so port 0xE000 is stored as 0xE001, and
    // index 2 gives 0xE201.
    if (kind == sim::ControllerKind::Io) return 0x0000E001 + uint32_t(index) * 0x100;
    return 0xFE900000 + uint32_t(index) * 0x200000;
}

// Writes out only on success and error only on failure.
bool Hex(std::string_view text, uint32_t max, const char* what, uint32_t& out, std::string& error) {
    auto value = benchdir::ParseHex(text);
    if (!value || *value > max) {
        error = std::string(what) + " \"" + std::string(text) + "\" is not a hexadecimal number up to " +
                benchdir::FormatHex(max, 1);
        return false;
    }
    out = *value;
    return true;
}

}  // namespace

std::optional<sim::AdapterSpec> ParseAdapterArg(std::string_view text, size_t index, std::string& error) {
    const auto parts = SplitAtColons(text);
    if (parts.size() != 4 && parts.size() != 7) {
        error = "expected KIND:VENDOR:DEVICE:CHIP or KIND:VENDOR:DEVICE:CHIP:BUS:DEVFN:BAR, got \"" +
                std::string(text) + "\"";
        return std::nullopt;
    }
    sim::AdapterSpec adapterSpec;
    auto kind = benchdir::ParseKind(parts[0]);
    if (!kind) {
        error = "kind \"" + std::string(parts[0]) + "\" is not io or memory";
        return std::nullopt;
    }
    adapterSpec.kind = *kind;
    auto chip = benchdir::ParseChip(parts[3]);
    if (!chip) {
        error = "chip \"" + std::string(parts[3]) + "\" is not one of " + benchdir::ChipNameList();
        return std::nullopt;
    }
    adapterSpec.chip = *chip;
    // The default base address depends on the kind, so the kind must be parsed before this line.
    uint32_t vendor, device, bus = uint32_t(index + 1), devFunc = 0, bar = DefaultBar(adapterSpec.kind, index);
    if (!Hex(parts[1], 0xFFFF, "vendor ID", vendor, error) || !Hex(parts[2], 0xFFFF, "device ID", device, error))
        return std::nullopt;
    // With four parts the first test stops the evaluation before parts[4], which does not exist
    // then, and the defaults stay.
    if (parts.size() == 7 &&
        (!Hex(parts[4], 0xFF, "bus", bus, error) || !Hex(parts[5], 0xFF, "device/function", devFunc, error) ||
         !Hex(parts[6], 0xFFFFFFFF, "base address register", bar, error)))
        return std::nullopt;
    // The limits passed to Hex ensure that these casts lose nothing from a parsed number.
    adapterSpec.vendorId = uint16_t(vendor);
    adapterSpec.deviceId = uint16_t(device);
    adapterSpec.bus = uint8_t(bus);
    adapterSpec.devFunc = uint8_t(devFunc);
    adapterSpec.bar = bar;
    return adapterSpec;
}

/*
 * Checks a list of adapter descriptions and words the first conflict it meets. Each adapter is
 * first checked alone for its I/O base, then against those before it, for the same PCI location
 * and then for overlapping registers. The result depends only on the list, and its indexes are
 * positions in that list.
 */
#include "tools/benchdir/adapter_conflicts.h"

#include <cstdio>

#include "sim/io_controller.h"
#include "sim/kbc8042.h"
#include "sim/mmio_controller.h"
#include "sim/system_control_port.h"
#include "tools/benchdir/bench_values.h"

namespace benchdir {

namespace {

// The first and one past the last port or address of an adapter's registers,
// from its base address register as the controller decodes it.
struct RegisterRange {
    // Half-open, and 64 bits wide so that the end of a range at the top of the 32-bit addresses
    // does not wrap to a small number.
    uint64_t first, end;
};

// The low flag bits are masked off, so a register of 0x0000E001 gives base 0xE000. The range runs
// from CONTROL to the last byte of the data register, which holds only while these are the lowest
// and highest offsets.
RegisterRange RegistersOf(const sim::AdapterSpec& a) {
    if (a.kind == sim::ControllerKind::Io) {
        const uint16_t base = uint16_t(a.bar & 0xFFF8);
        return {uint64_t(base) + sim::IoController::CONTROL, uint64_t(base) + sim::IoController::DATA + 4};
    }
    const uint32_t base = a.bar & 0xFFFF0000u;
    return {uint64_t(base) + sim::MmioController::CONTROL, uint64_t(base) + sim::MmioController::READ_DATA + 4};
}

// The ports of the PC itself that no adapter's registers may cover.
constexpr uint16_t PC_PORTS[] = {sim::Kbc8042::DATA_PORT, sim::Kbc8042::STATUS_PORT, sim::SystemControlPort::PORT};

std::optional<std::string> BadIoBaseRegister(size_t index, const sim::AdapterSpec& a) {
    if (a.kind != sim::ControllerKind::Io) return std::nullopt;
    const std::string adapter = "adapter " + std::to_string(index);
    if (!(a.bar & 1))
        return adapter + " is of the I/O kind, but its base address register " + FormatHex(a.bar, 8) +
               " has bit 0 clear (memory space)";
    const uint16_t base = uint16_t(a.bar & 0xFFF8);
    for (uint16_t offset : {sim::IoController::CONTROL, sim::IoController::COMMAND, sim::IoController::DATA}) {
        const uint16_t first = uint16_t(base + offset);
        // The 16-bit difference tests both ends of the four ports at once. With first 0x90, port
        // 0x92 gives 2 and is covered; with first 0x94 it wraps to 0xFFFE and is not.
        for (uint16_t port : PC_PORTS)
            if (uint16_t(port - first) < 4)
                return adapter + " has a register at I/O ports " + FormatHex(first, 4) + "-" +
                       FormatHex(uint16_t(first + 3), 4) + ", over port " + FormatHex(port, 2) + " of the PC";
    }
    return std::nullopt;
}

std::string Pair(size_t i, size_t j) { return "adapters " + std::to_string(i) + " and " + std::to_string(j); }

}  // namespace

std::optional<std::string> FindAdapterConflict(const std::vector<sim::AdapterSpec>& adapters) {
    for (size_t j = 0; j < adapters.size(); ++j) {
        // Running this before the pairs means that a bad base is reported ahead of any overlap it
        // causes with an earlier adapter.
        if (auto bad = BadIoBaseRegister(j, adapters[j])) return bad;
        for (size_t i = 0; i < j; ++i) {
            const sim::AdapterSpec &a = adapters[i], &b = adapters[j];
            if (a.bus == b.bus && a.devFunc == b.devFunc) {
                char where[48];
                std::snprintf(where, sizeof where, "bus %02X device/function %02X", a.bus, a.devFunc);
                return Pair(i, j) + " are both at " + std::string(where);
            }
            const RegisterRange ra = RegistersOf(a), rb = RegistersOf(b);
            // Ranges that merely touch do not conflict, as one's end equals the other's first.
            // Ports and memory are separate spaces, so equal numbers in different kinds do not
            // matter.
            if (a.kind == b.kind && ra.first < rb.end && rb.first < ra.end)
                return Pair(i, j) + " have registers at the same " +
                       (a.kind == sim::ControllerKind::Io ? "I/O ports" : "memory addresses");
        }
    }
    return std::nullopt;
}

}  // namespace benchdir

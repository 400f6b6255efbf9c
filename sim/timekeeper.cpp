#include "sim/timekeeper.h"

namespace sim {

// Where the figures come from is told in the developers' notes on timing
// (doc/timing.md): the 486 from its ISA/PCI bus cycles and the mode switches
// of the DOS window, the modern machines from measurements through a real BAR.
const std::vector<MachineSpeed>& MachineSpeeds() {
    static const std::vector<MachineSpeed> speeds = {
        {"486", "a 486-class DOS PC, 33 MHz, PCI", 1000, 6000, 30000, 1000},
        {"modern-dos", "a modern PC running DOS", 500, 1000, 5000, 20000},
        {"modern-uefi", "a modern UEFI machine", 200, 200, 2000, 25000},
    };
    return speeds;
}

const MachineSpeed* FindMachineSpeed(std::string_view name) {
    for (const MachineSpeed& s : MachineSpeeds())
        if (name == s.name) return &s;
    return nullptr;
}

const char* TimingName(Timing timing) {
    switch (timing) {
        case Timing::Off: return "off";
        case Timing::Typical: return "typical";
        case Timing::Slowest: return "slowest";
    }
    return "off";
}

std::optional<Timing> ParseTiming(std::string_view text) {
    for (Timing t : {Timing::Off, Timing::Typical, Timing::Slowest})
        if (text == TimingName(t)) return t;
    return std::nullopt;
}

Timekeeper::Timekeeper() : speed_(&MachineSpeeds().front()) {}

void Timekeeper::set(Timing timing, const MachineSpeed& speed) {
    timing_ = timing;
    speed_ = &speed;
    const bool on = timing != Timing::Off;
    portNs_ = on ? speed.portAccessNs : NOMINAL_ACCESS_NS;
    memoryNs_ = on ? speed.memoryAccessNs : NOMINAL_ACCESS_NS;
    pciNs_ = on ? speed.pciBiosCallNs : NOMINAL_ACCESS_NS;
}

}  // namespace sim

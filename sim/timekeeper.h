// The simulated PC's virtual clock: every port access, memory access and PCI
// BIOS call moves it on by what a machine of the chosen speed profile takes
// for one, and a command's SPI transfer and a flash part's write cycle last as
// long as the profile's SPI clock and the part's datasheet say.
//
// With timing off the bench models no time: parts are busy for a count of
// status reads (FlashPart::busyStatusReads), the host's stopwatch finds every
// floor passed, and the clock moves on by a nominal 10 us per access,
// far slower than any machine, so that a program on the emulated PC that
// waits for the BIOS tick count finds its count of reads outlasting any floor.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

enum class Timing : uint8_t {
    Off,      // no time modelled (the default)
    Typical,  // parts take their typical datasheet times
    Slowest,  // parts take their maximum datasheet times
};

// What one access costs on a class of PC, and the SPI clock of its adapters.
struct MachineSpeed {
    const char* name;
    const char* description;
    uint32_t portAccessNs;    // one IN or OUT of a controller register
    uint32_t memoryAccessNs;  // one physical memory access (the whole protected-mode round trip on DOS)
    uint32_t pciBiosCallNs;   // one PCI BIOS call
    uint32_t spiClockKHz;     // the serial clock of the adapters' SPI controllers
};

// The profiles, slowest first; the first is the default.
const std::vector<MachineSpeed>& MachineSpeeds();
const MachineSpeed* FindMachineSpeed(std::string_view name);

const char* TimingName(Timing timing);
std::optional<Timing> ParseTiming(std::string_view text);

class Timekeeper {
public:
    static constexpr uint64_t NOMINAL_ACCESS_NS = 10000;  // timing off: 10 us per access

    Timekeeper();
    void set(Timing timing, const MachineSpeed& speed);
    Timing timing() const { return timing_; }
    const MachineSpeed& speed() const { return *speed_; }

    uint64_t now() const { return now_; }  // nanoseconds since the PC was switched on
    void pass(uint64_t ns) { now_ += ns; }
    void portAccess() { now_ += portNs_; }
    void memoryAccess() { now_ += memoryNs_; }
    void pciBiosCall() { now_ += pciNs_; }
    // How long a transfer of BITS serial clocks takes at the profile's SPI
    // clock; 0 with timing off.
    uint64_t spiTransferNs(unsigned bits) const {
        return timing_ == Timing::Off ? 0 : uint64_t(bits) * 1000000 / speed_->spiClockKHz;
    }

private:
    Timing timing_ = Timing::Off;
    const MachineSpeed* speed_;
    uint64_t now_ = 0;
    uint64_t portNs_ = NOMINAL_ACCESS_NS, memoryNs_ = NOMINAL_ACCESS_NS, pciNs_ = NOMINAL_ACCESS_NS;
};

}  // namespace sim

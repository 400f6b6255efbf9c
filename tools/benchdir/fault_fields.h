// The faults of a simulated flash part by name: one entry per field of
// sim::FlashFaults, used by bench.json and by "tvnbench fault".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sim/adapter.h"

namespace benchdir {

struct FaultField {
    const char* name;     // "always-busy", "read-flip-at", ...
    const char* meaning;  // for help and show
    uint32_t validBits;   // bits a value may have; 0: a fault without a value
    // The fault's value while in force (1 for a fault without a value), nothing when not in force.
    std::optional<uint32_t> (*get)(const sim::FlashFaults& faults);
    // Puts the fault in force with VALUE, or clears it when VALUE is empty.
    void (*set)(sim::FlashFaults& faults, std::optional<uint32_t> value);
};

std::span<const FaultField> FaultFields();
const FaultField* FindFaultField(std::string_view name);

}  // namespace benchdir

// Adapters that one PC could not hold: an I/O-kind adapter whose base address
// register lacks bit 0 (I/O space) or whose registers cover the 8042's ports
// or port 0x92, two adapters at one PCI location, or two
// controllers whose registers answer at the same ports or addresses (the
// simulated buses would let the first one found take every access).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/adapter.h"

namespace benchdir {

// What is wrong with the first such adapter or pair, naming the adapters by
// their place on the bench; nothing when every adapter has a place and
// registers of its own.
std::optional<std::string> FindAdapterConflict(const std::vector<sim::AdapterSpec>& adapters);

}  // namespace benchdir

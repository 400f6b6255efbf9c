// Adapters that one PC could not hold together: two at one PCI location, or
// two controllers whose registers answer at the same ports or addresses (the
// simulated buses would let the first one found take every access).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/adapter.h"

namespace benchdir {

// What is wrong with the first such pair, naming both adapters by their place
// on the bench; nothing when every adapter has a place and registers of its own.
std::optional<std::string> FindAdapterConflict(const std::vector<sim::AdapterSpec>& adapters);

}  // namespace benchdir

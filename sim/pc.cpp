/*
 * Attaches the two devices that drive the A20 gate; the machine owns them both.
 */
#include "sim/pc.h"

#include <memory>

#include "sim/kbc8042.h"
#include "sim/system_control_port.h"

namespace sim {

void AddStandardPcDevices(Machine& machine) {
    machine.add(std::make_unique<Kbc8042>(machine));
    machine.add(std::make_unique<SystemControlPort>(machine));
}

}  // namespace sim

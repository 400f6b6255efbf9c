// A simulated PC with the keyboard controller and port 0x92, attached to the
// host machine layer, and runs of the program's entry with captured output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/kbc8042.h"
#include "sim/machine.h"
#include "sim/system_control_port.h"

struct MainRun {
    int status;
    std::string out;
};

class FrontTest : public ::testing::Test {
protected:
    FrontTest();
    ~FrontTest() override;

    // Runs TvnMain with the words after the program name; stdout is captured.
    MainRun Run(const std::vector<std::string>& words);

    // A plain PCI function with IDs and base address register, no controller.
    void AddPciFunction(uint16_t vendorId, uint16_t deviceId, uint8_t bus, uint8_t devFunc, uint32_t bar);

    // The A20 line as the address-wrap test sees it: distinct memory at 0 and 1 MiB.
    void SetA20Line(bool enabled);

    // Accesses of one port, reads and writes, in order.
    std::vector<sim::Access> PortAccesses(uint16_t port) const;
    // Position of the first access of a kind in the record, or the record's size.
    size_t FirstAccess(sim::AccessKind kind) const;

    sim::Machine machine;
    sim::Kbc8042& kbc;
    sim::SystemControlPort& portA;
};

// The first lines of every run.
extern const char* const BANNER;

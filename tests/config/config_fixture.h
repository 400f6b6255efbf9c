// A simulated PC with three adapters (I/O kind 0x4100 and 0x0450, memory kind
// 0x4120) in a scratch current directory, and runs of one configuration
// operation in a child process: its result or exit status, its output, the
// flash it left and the protocol faults it caused.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim/adapter.h"
#include "sim/machine.h"

using Bytes = std::vector<uint8_t>;

constexpr uint32_t CONFIG_AT = 0x3FF00;
constexpr uint32_t LAST_SECTOR = 0x30000;

struct Outcome {
    bool ended = false;  // the operation ended the process
    int status = -1;     // its exit status, when it ended the process
    int result = -1;     // its result, when it returned
    std::string out;
    std::vector<std::string> protocolFaults;
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes adapter `number` the selected one and identifies its part.
    void Select(uint8_t number);
    sim::FlashPart& Flash() { return machine.adapters[selected_]->flash; }
    Bytes Block() { return Bytes(Flash().contents.begin() + CONFIG_AT, Flash().contents.end()); }
    void SetBlock(const Bytes& block) { std::copy(block.begin(), block.end(), Flash().contents.begin() + CONFIG_AT); }

    // Runs op in a child process with `input` as standard input. The flash the
    // child leaves behind, also after an end of the process, is copied back.
    Outcome Run(const std::function<uint8_t()>& op, const std::string& input = "");

    // Files of the scratch current directory.
    static void WriteFile(const std::string& name, const Bytes& bytes);
    static void WriteFile(const std::string& name, const std::string& text);
    static bool Exists(const std::string& name);
    static Bytes ReadFile(const std::string& name);
    static std::string ReadText(const std::string& name);

    sim::Machine machine;

private:
    std::string base_;  // scratch root: work/ is the current directory, the rest is the harness's
    std::string oldCwd_;
    uint8_t selected_ = 0;
};

// The block /x stores for a device ID, built byte by byte, with its checksum.
Bytes DefaultBlock(uint16_t deviceId);
// Sets byte 0xFF so that the 256 bytes sum to 0 modulo 256.
void FixChecksum(Bytes& block);
unsigned Sum(const Bytes& bytes);
std::string Hex(const Bytes& bytes);

// Single faults of the flash part, for tables of failing steps.
sim::FlashFaults AlwaysBusy();
sim::FlashFaults GoStuckFor(uint8_t opcode);
sim::FlashFaults ProgramDeadAt(uint32_t address);

// A fresh directory per test that is drive C: of an emulated PC on a machine
// with the standard PC devices (A20 off), to which a test adds the default
// bench's adapters (I/O kind 0, memory kind 1) or devices of its own, and
// helpers to run TVNPROG.COM or a few bytes of code in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/machine.h"
#include "tools/tvnpc/emulated_pc.h"

// Where tvnpc and TVNPROG.COM were built.
std::filesystem::path BuildDir();

struct PcResult {
    tvnpc::PcRun run;
    std::string out;  // standard output, CR LF as the program wrote it
};

class PcTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void AddDefaultAdapters();
    // Runs PROGRAM with WORDS in a new emulated PC on machine_, INPUT on its standard input.
    PcResult Run(const std::vector<uint8_t>& program, const std::vector<std::string>& words,
                 const std::string& input = "");
    PcResult RunTvnprog(const std::vector<std::string>& words, const std::string& input = "") {
        return Run(Tvnprog(), words, input);
    }
    static const std::vector<uint8_t>& Tvnprog();

    std::filesystem::path root_, cwd_;  // cwd_ is drive C:
    sim::Machine machine_;
};

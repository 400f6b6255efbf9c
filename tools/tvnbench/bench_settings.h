// "tvnbench set": the machine's and the adapters' settings as options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/benchdir/bench_dir.h"

struct BenchSettings {
    std::optional<std::string> mode, a20, controller, pciBios, memoryAt0, memoryAt1MiB;
    std::optional<std::string> clock, date, time, trace, timing, machineSpeed;
    std::optional<unsigned> dayOfWeek;
    // Pairs of ADAPTER VALUE, in the order given.
    std::vector<std::string> flashStatus, completionReads, busyReads;
};

void AddSettingOptions(CLI::App& set, BenchSettings& settings);

// Changes BENCH as SETTINGS say. A bad value: false, with ERROR saying which and why.
bool ApplySettings(const BenchSettings& settings, benchdir::Bench& bench, std::string& error);

// Setup and checks of one case in its folder, shared by the runners of every
// target; failures are reported as test failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/e2e/e2e_case.h"

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);

// The case's setup steps in CWD, tvnbench from BUILD_DIR.
void RunSetup(const E2eCase& c, const std::filesystem::path& cwd, const std::filesystem::path& buildDir);
// bench.json's record of the run's protocol faults, as the case expects it.
void CheckProtocolFaults(const E2eCase& c, const std::filesystem::path& cwd);
// One check after the run, on the files of CWD and its bench.
void RunCheck(const Check& check, const std::filesystem::path& cwd);

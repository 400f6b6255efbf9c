// The table of end-to-end cases: tests/e2e/cases/*.json, one file per area.
// The format is described in tests/e2e/README.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Before the run: a tvnbench command, or a file to create in the case's directory.
struct SetupStep {
    std::vector<std::string> tvnbenchArgs;  // empty for a file
    std::string file;
    std::vector<uint8_t> content;
    std::optional<uint32_t> sparseSize;  // a file of this size that holds no data
    bool fifo = false;                   // a named pipe instead of a file
};

// A file whose reads fail from one byte on, as on a failing disk: every such
// read, or the first COUNT of them.
struct ReadFault {
    std::string file;
    uint32_t from = 0;
    std::optional<uint32_t> count;
};

// After the run: one expectation about an adapter's flash, a file or the bench's state.
struct Check {
    std::optional<size_t> flash;          // the adapter whose flash (tvnbench/adapterN.bin) is checked ...
    std::string file;                     // ... or this file in the case's directory ...
    std::optional<nlohmann::json> bench;  // ... or these fields, which tvnbench/bench.json must hold
    std::optional<uint32_t> at;           // with content: the bytes from this offset; without: the whole content
    std::optional<std::vector<uint8_t>> content;  // "hex" or "text"
    std::optional<size_t> size;
    bool absent = false;  // the file does not exist
    bool erased = false;  // every byte is 0xFF
    std::string equalsFile;             // flash: the file's bytes, the rest 0xFF
    std::optional<size_t> equalsFlash;  // file: exactly this adapter's flash
    std::string label;                  // names the check in a failure
};

// Uefi: TVNPROG.EFI under QEMU with OVMF, every such case in one boot (e2e_uefi_test.cpp).
// Linux: the Linux machine layer over the bench (build/tests/tvnprog-linux-bench), for every
// case of the host target unless the case says why not.
enum class Target { Host, Dos, Uefi, Linux };

struct E2eCase {
    std::string area;  // the case file's name without ".json"
    std::string name;
    std::vector<std::string> words;
    std::string input;
    std::vector<SetupStep> setup;
    std::string expectedOut;
    std::optional<std::string> expectedErr;
    int expectedStatus = 0;
    std::vector<Check> checks;
    std::vector<Target> targets;  // host and dos unless the case says why not; uefi when it says so
    std::string targetReason;
    std::string notOnLinuxReason;  // why the Linux layer cannot host a case of the host target
    bool protocolFaultsExpected = false;
    std::optional<ReadFault> readFault;
    std::string closeFault;                 // a file whose closes fail
    std::optional<uint64_t> fileSizeLimit;  // the largest file the run may write, in bytes
};

struct CaseTable {
    std::vector<E2eCase> cases;
    std::vector<std::string> errors;  // case files that could not be read, and why
};

CaseTable LoadCaseTable(const std::filesystem::path& casesDir);

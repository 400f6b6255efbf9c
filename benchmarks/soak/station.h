// The stations of the soak: each a directory of its own with its own bench,
// sharing one tvnmac and one log through hard links, and running its /m runs
// one after the other while the other stations run theirs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "benchmarks/soak/run_record.h"

namespace soak {

struct SoakSetup {
    std::filesystem::path build;  // tvnprog, tvnbench, tvnpc and TVNPROG.COM
    std::filesystem::path work;   // shared/ and one directory per station
    int hostRuns = 10000;
    int dosRuns = 1000;
    int hostStations = 4;
    int dosStations = 2;
    double faultRate = 0.2;  // share of runs that meet a fault
    unsigned seed = 1;
};

// The address file the soak starts from: prefix and last sequence handed out.
constexpr Address FIRST_LAST_ADDRESS = 0x123456100000;
// At least this many bytes of earlier records stand in the log before the
// soak's first, so that a file size limit at the log's size stops the log and
// not the bench's files.
constexpr std::size_t EARLIER_LOG_BYTES = 320 * 1024;

std::filesystem::path SharedFile(const SoakSetup& setup, const char* name);

// Makes the shared files and every station's directory and bench. Returns
// the size of the log before the soak's first record.
std::size_t PrepareStations(const SoakSetup& setup);

// Runs every station at once; returns the record of every run.
std::vector<RunRecord> RunStations(const SoakSetup& setup);

// build/tvnline log check over the shared log and every station's name of it.
struct LogCheck {
    int status = -1;
    std::string output;
};
LogCheck CheckLogs(const SoakSetup& setup);

}  // namespace soak

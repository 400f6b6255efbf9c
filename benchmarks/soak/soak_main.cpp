// build/tvnsoak: the manufacturing soak. Several stations at once, host ones
// running build/tvnprog and emulated-PC ones running build/tvnpc with
// TVNPROG.COM, each /m run of each station on the one shared tvnmac and log,
// with random faults between the runs; then the account of every address.
// Exit status 0 when every address is accounted for, 1 when a rule is broken.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "benchmarks/soak/accounting.h"
#include "benchmarks/soak/station.h"

namespace fs = std::filesystem;

// A temporary directory that cannot be made ends the program with status 2. The later steps depend
// on their order: the stations are prepared, then run, and the shared files are read only after
// RunStations has joined its threads, so the account sees them at rest.
int main(int argc, char** argv) {
    soak::SoakSetup setup;
    // Taken from the program's own location, so the tools are found whatever directory the soak is
    // started from; --build replaces it.
    setup.build = fs::canonical("/proc/self/exe").parent_path();
    bool keep = false;
    std::string work;
    CLI::App app("The manufacturing soak: /m runs on stations sharing one tvnmac and one log, with faults");
    app.add_option("--host-runs", setup.hostRuns, "runs of the host tvnprog")->capture_default_str();
    app.add_option("--dos-runs", setup.dosRuns, "runs of TVNPROG.COM on the emulated PC")->capture_default_str();
    app.add_option("--host-stations", setup.hostStations, "host stations at once")->check(CLI::Range(1, 15))->capture_default_str();
    app.add_option("--dos-stations", setup.dosStations, "emulated-PC stations at once")->check(CLI::Range(1, 15))->capture_default_str();
    app.add_option("--fault-rate", setup.faultRate, "share of runs that meet a fault")->check(CLI::Range(0.0, 1.0))->capture_default_str();
    app.add_option("--seed", setup.seed, "seed of the random faults")->capture_default_str();
    app.add_option("--build", setup.build, "directory of tvnprog, tvnbench, tvnpc and TVNPROG.COM")->capture_default_str();
    app.add_option("--work", work, "directory for the stations (default: a fresh temporary one)");
    app.add_flag("--keep", keep, "keep the work directory");
    CLI11_PARSE(app, argc, argv);
    // The range check rejects 0 for --dos-stations, so --dos-runs 0 is the way to leave out the
    // emulated PC, its directories and its names for the log.
    if (setup.dosRuns == 0) setup.dosStations = 0;

    if (work.empty()) {
        std::string dir = (fs::temp_directory_path() / "tvnsoak-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so dir holds the real
        // path afterwards.
        if (!mkdtemp(dir.data())) {
            std::perror("tvnsoak: mkdtemp");
            return 2;
        }
        setup.work = dir;
    } else {
        // Children change directory before execv, so a relative path would name another place
        // there. Whatever --work names is deleted with its contents first, and again at the end
        // unless --keep is given.
        setup.work = fs::absolute(work);
        fs::remove_all(setup.work);
    }

    const auto started = std::chrono::steady_clock::now();
    const std::size_t earlierLog = soak::PrepareStations(setup);
    const std::vector<soak::RunRecord> runs = soak::RunStations(setup);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string log = read(soak::SharedFile(setup, "tvnlog.log"));
    // earlierLog is a byte offset: the account's log begins there, and the newlines before it
    // count the earlier records, each of which ends in one newline. With 64-byte records and an
    // offset of 327680 that gives 5120.
    const soak::SoakFiles files = {read(soak::SharedFile(setup, "tvnmac")), log.substr(earlierLog),
                                   soak::FIRST_LAST_ADDRESS,
                                   std::size_t(std::count(log.begin(), log.begin() + long(earlierLog), '\n'))};
    const soak::LogCheck logCheck = soak::CheckLogs(setup);
    const soak::LineCheck lineCheck = {logCheck.status, logCheck.output,
                                       soak::SharedFile(setup, "tvnlog.log").string(),
                                       std::size_t(setup.hostStations + setup.dosStations)};
    std::printf("manufacturing soak: %d host runs on %d stations, %d emulated-PC runs on %d stations, one tvnmac, "
                "one log, faults in %.0f %% of the runs, seed %u, %.0f s\n\n",
                setup.hostRuns, setup.hostStations, setup.dosRuns, setup.dosStations, setup.faultRate * 100,
                setup.seed, seconds);
    // The heading goes through printf and the table through std::cout; the flush keeps the heading
    // first.
    std::fflush(stdout);
    const std::size_t broken = soak::AccountForAddresses(runs, files, lineCheck, std::cout);
    if (keep)
        std::cout << "work directory kept: " << setup.work.string() << "\n";
    else
        fs::remove_all(setup.work);
    return broken ? 1 : 0;
}

// A production line: stations with a bench each, host tvnprog and TVNPROG.COM
// on tvnpc, running /m at the same time on one address file and one log (the
// same files in every station's directory, as on a file server). Every address
// is handed out once, and every "OK" has its one whole record in the log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "machine/exclusive_file.h"
#include "tests/e2e/run_program.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* dir = std::getenv("TVN_BUILD_DIR");
    return dir && *dir ? dir : TVN_STATIONS_BUILD_DIR;
}

enum class Target { host, dos };

std::vector<std::string> MarketWords(Target target) {
    if (target == Target::host) return {(BuildDir() / "tvnprog").string(), "/m"};
    return {(BuildDir() / "tvnpc").string(), (BuildDir() / "TVNPROG.COM").string(), "/m"};
}

// Last address 12-34-56-00-00-00, limit 12-34-56-FF-FF-FF.
const std::string ADDRESSES("\x12\x34\x56\x00\x00\x00\x00\x12\x34\x56\xFF\xFF\xFF\x00", 14);

class Stations : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BuildDir() / "TVNPROG.COM")) GTEST_SKIP() << "TVNPROG.COM is not built";
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string id = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(id.begin(), id.end(), '/', '_');
        root_ = fs::temp_directory_path() / ("tvn_stations_" + std::to_string(getpid()) + "_" + id);
        fs::remove_all(root_);
        fs::create_directories(root_ / "server");
        std::ofstream(server("tvnmac"), std::ios::binary) << ADDRESSES;
        std::ofstream(server("tvnlog.log"), std::ios::binary) << "";
    }
    void TearDown() override {
        if (!HasFailure() && !root_.empty()) fs::remove_all(root_);
        if (HasFailure()) std::printf("kept %s\n", root_.c_str());
    }

    fs::path server(const char* name) const { return root_ / "server" / name; }

    // A station's directory: a bench of its own, the line's tvnmac and log.
    fs::path Station(const std::string& name) const {
        const fs::path dir = root_ / name;
        fs::create_directories(dir);
        for (const char* file : {"tvnmac", "tvnlog.log"}) fs::create_hard_link(server(file), dir / file);
        return dir;
    }

    fs::path root_;
};

struct StationRun {
    std::string serial;
    ProgramRun result;
};

// Runs /m RUNS times in a row at a station; each run gets its own serial number.
std::vector<StationRun> Market(Target target, const fs::path& dir, int station, int runs) {
    std::vector<StationRun> done;
    for (int run = 0; run < runs; ++run) {
        char serial[17];
        std::snprintf(serial, sizeof serial, "STATION%02dRUN%04d", station, run);
        done.push_back({serial, RunProgram(MarketWords(target), dir, std::string(serial) + "\ny\n")});
    }
    return done;
}

TEST_F(Stations, EveryAddressIsHandedOutOnce) {
    constexpr int HOST_STATIONS = 8, DOS_STATIONS = 4, RUNS = 50;
    std::vector<std::vector<StationRun>> results(HOST_STATIONS + DOS_STATIONS);
    std::vector<fs::path> dirs;
    for (int s = 0; s < HOST_STATIONS + DOS_STATIONS; ++s) dirs.push_back(Station("station" + std::to_string(s)));
    std::vector<std::thread> line;
    for (int s = 0; s < HOST_STATIONS + DOS_STATIONS; ++s)
        line.emplace_back([&, s] { results[s] = Market(s < HOST_STATIONS ? Target::host : Target::dos, dirs[s], s, RUNS); });
    for (std::thread& station : line) station.join();

    // What the operators saw: serial number and address of every "OK".
    const std::regex handedOut("MAC Address = ([0-9a-f]{2}(?:-[0-9a-f]{2}){5})\r?\nOK\r?\n$");
    std::map<std::string, std::string> serialOf;  // address in upper case -> serial number
    for (const std::vector<StationRun>& station : results) {
        for (const StationRun& run : station) {
            std::smatch m;
            ASSERT_EQ(run.result.status, 0) << run.serial << ": " << run.result.out << run.result.err;
            ASSERT_TRUE(std::regex_search(run.result.out, m, handedOut)) << run.serial << ": " << run.result.out;
            std::string address = m[1];
            for (char& c : address) c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_TRUE(serialOf.emplace(address, run.serial).second)
                << address << " went to " << serialOf[address] << " and " << run.serial;
        }
    }
    const size_t runs = size_t(HOST_STATIONS + DOS_STATIONS) * RUNS;
    EXPECT_EQ(serialOf.size(), runs);
    // The file records the last of them: as many addresses as runs, none skipped.
    const std::string after = ReadText(server("tvnmac"));
    ASSERT_EQ(after.size(), ADDRESSES.size());
    EXPECT_EQ(after.substr(0, 3), ADDRESSES.substr(0, 3));
    EXPECT_EQ(uint32_t(uint8_t(after[3])) << 16 | uint32_t(uint8_t(after[4])) << 8 | uint8_t(after[5]), runs);
    EXPECT_EQ(after.substr(6), ADDRESSES.substr(6));

    // The log is whole records only, one per "OK", each with its run's serial number.
    const std::string log = ReadText(server("tvnlog.log"));
    const std::regex record("\\d{19}_(STATION\\d{2}RUN\\d{4}) \\(([0-9A-F]{2}(?:-[0-9A-F]{2}){5})\\)_[0-9a-f]{1,4}\r\r\n");
    size_t covered = 0, records = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), record); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(size_t(it->position()), covered) << "torn record before " << it->str();
        covered = size_t(it->position() + it->length());
        ++records;
        const auto handed = serialOf.find((*it)[2].str());
        EXPECT_TRUE(handed != serialOf.end() && handed->second == (*it)[1].str()) << "the log's record " << it->str();
    }
    EXPECT_EQ(covered, log.size());
    EXPECT_EQ(records, runs);
}

struct InUseCase {
    const char* name;
    Target target;
    const char* held;
    const char* lastLine;
    uint32_t lastSequence;  // in tvnmac afterwards
};

class FileInUse : public Stations, public testing::WithParamInterface<InUseCase> {};

// While another station keeps a file open, /m gives up with status 1 and
// nothing is handed out: the log is opened before the address is taken.
TEST_P(FileInUse, GivesUp) {
    const InUseCase& c = GetParam();
    const fs::path dir = Station("station");
    FILE* other = nullptr;
    ASSERT_EQ(OpenExclusive(server(c.held).c_str(), &other), EXCLUSIVE_OPENED);
    const ProgramRun run = RunProgram(MarketWords(c.target), dir, "ABCDEFGHIJKLMNOP\ny\n");
    std::fclose(other);
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string out = std::regex_replace(run.out, std::regex("\r\n"), "\n");
    const std::string last = c.lastLine + std::string("\n");
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), last.size())), last) << out;
    EXPECT_EQ(out.find("OK\n"), std::string::npos) << out;
    EXPECT_EQ(uint8_t(ReadText(server("tvnmac"))[5]), c.lastSequence);
    EXPECT_EQ(ReadText(server("tvnlog.log")), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileInUse,
    testing::Values(InUseCase{"AddressFileHost", Target::host, "tvnmac", "Error: tvnmac file is in use by another station.", 0},
                    InUseCase{"AddressFileDos", Target::dos, "tvnmac", "Error: tvnmac file is in use by another station.", 0},
                    InUseCase{"LogHost", Target::host, "tvnlog.log", "Error: Log file is in use by another station.", 0},
                    InUseCase{"LogDos", Target::dos, "tvnlog.log", "Error: Log file is in use by another station.", 0}),
    [](const testing::TestParamInfo<InUseCase>& info) { return std::string(info.param.name); });

}  // namespace

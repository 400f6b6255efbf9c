// With the parts at their slowest datasheet times, /w of a whole image, /e,
// /x and /m succeed for every part, controller kind and machine speed. The
// same runs on the program whose waits are counts alone fail on the fast
// machines, where 500,000 status reads pass before a sector erase ends: the
// table can see the fault that the floors guard against.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "sim/part_times.h"
#include "sim/timekeeper.h"

namespace fs = std::filesystem;

namespace {

struct Part {
    const char* name;
    sim::ChipType chip;
};
const Part PARTS[] = {{"AT25F2048", sim::ChipType::AT25F2048},
                      {"Winbond", sim::ChipType::Winbond},
                      {"PM25LV020", sim::ChipType::PM25LV020},
                      {"PM25LD020C", sim::ChipType::PM25LD020C}};
const char* const KINDS[] = {"io", "memory"};

using Case = std::tuple<Part, const char*, std::string>;  // part, kind, machine speed

fs::path BuildDir() { return fs::absolute(std::getenv("TVN_BUILD_DIR") ? std::getenv("TVN_BUILD_DIR") : "."); }

class TimingTable : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tvn_timing_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const auto& [part, kind, speed] = GetParam();
        const std::string adapter = std::string(kind) + ":1E5A:" + (std::string(kind) == "io" ? "4100" : "4120") +
                                    ":" + part.name + (std::string(kind) == "io" ? "" : ":02:00:FE100000");
        ASSERT_EQ(Run(Tool("tvnbench") + " init --adapter " + adapter), 0);
        ASSERT_EQ(Run(Tool("tvnbench") + " set --timing slowest --machine-speed " + speed), 0);
        ASSERT_EQ(Run(Tool("tvnbench") + " sample-image image.bin --size 262144"), 0);
        ASSERT_EQ(Run(Tool("tvnline") + " mac init tvnmac --first 12-34-56-00-00-01 --last 12-34-56-00-0F-FF"), 0);
        std::ofstream(dir_ / "tvnlog.log").close();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Tool(const char* name) const { return (BuildDir() / name).string(); }
    int Run(const std::string& command) const {
        return std::system(("cd " + dir_.string() + " && " + command + " >/dev/null 2>&1 </dev/null").c_str());
    }
    // Runs the program with WORDS and INPUT on its standard input; its output.
    std::string Program(const std::string& words, const std::string& input = "") const {
        const fs::path in = dir_ / "input.txt", out = dir_ / "output.txt";
        std::ofstream(in) << input;
        const char* program = std::getenv("TVN_TIMING_PROGRAM");
        const std::string path = program ? program : Tool("tvnprog");
        std::system(("cd " + dir_.string() + " && " + path + " " + words + " <" + in.string() + " >" +
                     out.string() + " 2>&1").c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

    // The virtual time of the last run as bench.json keeps it.
    uint64_t LastRunUs() const {
        std::stringstream text;
        text << std::ifstream(dir_ / "tvnbench" / "bench.json").rdbuf();
        const std::string json = text.str();
        const size_t at = json.find("\"elapsedMicroseconds\": ");
        return at == std::string::npos ? 0 : std::stoull(json.substr(at + 23));
    }

    fs::path dir_;
};

TEST_P(TimingTable, WholeWriteEraseResetAndManufacturingSucceed) {
    EXPECT_NE(Program("/c 0 /w image.bin").find("Write flash OK"), std::string::npos);
    EXPECT_NE(Program("/c 0 /e").find("Erase OK"), std::string::npos);
    EXPECT_GE(LastRunUs(), 4ull * sim::TimesOf(std::get<0>(GetParam()).chip).sectorErase.maximumUs);
    const std::string reset = Program("/c 0 /x");
    EXPECT_EQ(reset.find("Failed"), std::string::npos) << reset;
    EXPECT_NE(Program("/c 0 /m", "SERIAL0123456789\ny\n").find("\nOK"), std::string::npos);
}

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    std::string speed = std::get<2>(info.param);
    for (char& c : speed)
        if (c == '-') c = '_';
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param) + "_" + speed;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Part& part : PARTS)
        for (const char* kind : KINDS)
            for (const sim::MachineSpeed& speed : sim::MachineSpeeds()) cases.emplace_back(part, kind, speed.name);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Parts, TimingTable, ::testing::ValuesIn(Cases()), Name);

}  // namespace

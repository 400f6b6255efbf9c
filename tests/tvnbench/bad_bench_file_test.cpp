// A bench directory with a bad file: tvnbench, tvnprog and tvnpc refuse it with
// one line naming the file and the field, exit status 2, nothing on stdout.
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/tvnbench/bench_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One way to spoil a bench that tvnbench init has just made. The error is compared as a whole
// line, not searched for, so a changed word in a message fails its case.
struct BadBench {
    const char* name;
    std::function<void(const fs::path& bench)> spoil;
    std::string error;  // the line on stderr, without "tvnbench: " and the line feed
};

// GoogleTest prints a failing parameter through this operator, so a report shows the name of the
// case and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadBench& b) { return os << b.name; }

// Turns a change to the parsed document into a spoil step. The file is written back as well-formed
// JSON, so these cases get past the parser and reach the checks on single fields.
std::function<void(const fs::path&)> EditJson(std::function<void(json&)> edit) {
    return [edit](const fs::path& bench) {
        std::ifstream in(bench / "bench.json");
        json document = json::parse(in);
        // Closed before the same file is opened again for writing, which truncates it.
        in.close();
        edit(document);
        std::ofstream(bench / "bench.json") << document.dump(2);
    };
}

const BadBench BAD_BENCHES[] = {
    {"NotJson", [](const fs::path& b) { std::ofstream(b / "bench.json") << "{\"machine\": "; },
     "tvnbench/bench.json: is not valid JSON"},
    {"NoBenchJson", [](const fs::path& b) { fs::remove(b / "bench.json"); }, "tvnbench/bench.json: cannot be opened"},
    {"UnknownTopField", EditJson([](json& j) { j["machines"] = json::object(); }),
     "tvnbench/bench.json: field \"machines\": unknown field"},
    {"BadMode", EditJson([](json& j) { j["machine"]["mode"] = "protected"; }),
     "tvnbench/bench.json: field \"machine.mode\": expected \"real\" or \"v86\""},
    {"MissingA20Member", EditJson([](json& j) { j["machine"]["a20"].erase("portA"); }),
     "tvnbench/bench.json: field \"machine.a20.portA\": missing"},
    {"FlagNotBoolean", EditJson([](json& j) { j["machine"]["pciBios"] = "yes"; }),
     "tvnbench/bench.json: field \"machine.pciBios\": expected true or false"},
    {"ShortMemoryBytes", EditJson([](json& j) { j["machine"]["memoryAt1MiB"] = "00 11"; }),
     "tvnbench/bench.json: field \"machine.memoryAt1MiB\": expected 8 bytes in hexadecimal, as \"00 11 22 33 44 55 "
     "66 77\""},
    {"ClockOutOfRange", EditJson([](json& j) { j["machine"]["clock"]["month"] = 13; }),
     "tvnbench/bench.json: field \"machine.clock.month\": expected a whole number from 1 to 12"},
    {"AdaptersNotArray", EditJson([](json& j) { j["adapters"] = json::object(); }),
     "tvnbench/bench.json: field \"adapters\": expected an array"},
    {"BadKind", EditJson([](json& j) { j["adapters"][1]["kind"] = "pci"; }),
     "tvnbench/bench.json: field \"adapters[1].kind\": expected \"io\" or \"memory\""},
    {"VendorIdTooWide", EditJson([](json& j) { j["adapters"][0]["vendorId"] = "0x1E5A0"; }),
     "tvnbench/bench.json: field \"adapters[0].vendorId\": expected a hexadecimal number from 0x0 to 0xFFFF, as a "
     "string like \"0xFFFF\""},
    {"UnknownChip", EditJson([](json& j) { j["adapters"][0]["chip"] = "AT25F4096"; }),
     "tvnbench/bench.json: field \"adapters[0].chip\": expected one of AT25F2048, Winbond, PM25LV020, PM25LD020C"},
    {"MisspeltAdapterField", EditJson([](json& j) { j["adapters"][1]["baseAddress"] = "0xFE900000"; }),
     "tvnbench/bench.json: field \"adapters[1].baseAddress\": unknown field"},
    {"StatusBitsThatDoNotLast", EditJson([](json& j) { j["adapters"][1]["flashStatus"] = "0x03"; }),
     "tvnbench/bench.json: field \"adapters[1].flashStatus\": only bits 2, 3, 4 and 7 (0x9C) last"},
    {"UnknownFault", EditJson([](json& j) { j["adapters"][0]["faults"]["stuck-go"] = true; }),
     "tvnbench/bench.json: field \"adapters[0].faults.stuck-go\": unknown fault"},
    {"FaultWithoutValueNotTrue", EditJson([](json& j) { j["adapters"][0]["faults"]["no-part"] = "yes"; }),
     "tvnbench/bench.json: field \"adapters[0].faults.no-part\": expected true or false"},
    {"FaultValueOutOfRange", EditJson([](json& j) { j["adapters"][1]["faults"]["erase-dead-sector"] = "0x4"; }),
     "tvnbench/bench.json: field \"adapters[1].faults.erase-dead-sector\": a value within 0x3"},
    {"FewerFaultsCountedThanKept",
     EditJson([](json& j) { j["lastRun"] = {{"protocolFaultCount", 0}, {"protocolFaults", {"a fault"}}}; }),
     "tvnbench/bench.json: field \"lastRun.protocolFaultCount\": fewer than the texts in \"lastRun.protocolFaults\""},
    {"TwoAdaptersAtOnePlace", EditJson([](json& j) { j["adapters"][1]["bus"] = "0x01"; }),
     "tvnbench/bench.json: field \"adapters\": adapters 0 and 1 are both at bus 01 device/function 00"},
    {"ImageMissing", [](const fs::path& b) { fs::remove(b / "adapter1.bin"); },
     "tvnbench/adapter1.bin: cannot be opened (the flash image of an adapter in bench.json)"},
    {"ImageShort", [](const fs::path& b) { fs::resize_file(b / "adapter0.bin", 100); },
     "tvnbench/adapter0.bin: holds 100 bytes, a flash image holds 262144"},
};

// BenchDirTest is a plain fixture that other suites use without parameters; the interface adds
// GetParam for this suite alone.
class BadBenchFileTest : public BenchDirTest, public testing::WithParamInterface<BadBench> {};

TEST_P(BadBenchFileTest, EveryProgramNamesTheFileAndTheField) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    GetParam().spoil(Bench());
    const std::vector<uint8_t> imageBefore = ReadBytes("tvnbench/adapter1.bin");

    std::vector<ProgramRun> runs = {Tvnbench({"show"}), Tvnprog({"/l"})};
    // The DOS program on the emulated PC reads the same bench, when it is built.
    const fs::path emulator = BuildDir() / "tvnpc", program = BuildDir() / "TVNPROG.COM";
    if (fs::exists(emulator) && fs::exists(program))
        runs.push_back(RunProgram({emulator.string(), program.string(), "/l"}, cwd_, ""));
    for (const ProgramRun& run : runs) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, BenchError(GetParam().error));
    }
    // A bench that could not be read is left as it was, not replaced by a default one.
    EXPECT_EQ(ReadBytes("tvnbench/adapter1.bin"), imageBefore);
}

// The generator ends each test name with the name of its case, so a single case can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Files, BadBenchFileTest, testing::ValuesIn(BAD_BENCHES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

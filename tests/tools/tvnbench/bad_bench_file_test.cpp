// A bench directory with a bad file: tvnbench, tvnprog and tvnpc refuse it with
// one line naming the file and the field, exit status 2, nothing on stdout, in
// bounded time and memory: a directory, a FIFO or a device where a file should
// be is never opened, and no file is read past the size it may have.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "flash/spi_flash.h"
#include "tests/tools/tvnbench/bench_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One way to ruin a bench that init has just made. The test hands spoil the path of the tvnbench
// directory, then compares error with the whole of standard error, so every character counts,
// including quotes, commas and the order in which the programs check things.
struct BadBench {
    const char* name;
    std::function<void(const fs::path& bench)> spoil;
    std::string error;  // the line on stderr, without "tvnbench: " and the line feed
};

// googletest prints a parameter through this operator when a case fails; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BadBench& b) { return os << b.name; }

// Makes a spoil step that parses bench.json, lets EDIT change the tree and writes it back. The
// closure holds EDIT by value because the lambdas in the table are temporaries, gone long before
// the test calls them.
std::function<void(const fs::path&)> EditJson(std::function<void(json&)> edit) {
    return [edit](const fs::path& bench) {
        std::ifstream in(bench / "bench.json");
        json document = json::parse(in);
        // The same file is truncated and rewritten below, so the reader lets go of it first.
        in.close();
        edit(document);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // programs started later find the whole text.
        std::ofstream(bench / "bench.json") << document.dump(2);
    };
}

// Replaces FILE of the bench by what MAKE makes there.
std::function<void(const fs::path&)> Replace(const char* file, std::function<void(const fs::path&)> make) {
    // FILE is captured as a bare pointer, so it must outlive the table; the string literals passed
    // here do.
    return [file, make](const fs::path& bench) {
        // The name must be free first: mkfifo fails on an existing name and create_symlink throws.
        fs::remove(bench / file);
        make(bench / file);
    };
}

// The names of the chip table's parts, as the message lists them: "AT25F2048, Winbond, ...".
std::string PartNames() {
    // The message is built from the chip table itself, so a part added there needs no change in
    // the UnknownChip case. The separator goes in front of each name except the first, when names
    // is still empty.
    std::string names;
    for (const ChipTableRow& row : g_ChipTable) names += std::string(names.empty() ? "" : ", ") + row.name;
    return names;
}

void Directory(const fs::path& at) { fs::create_directory(at); }
// Opening a FIFO for reading blocks until a writer comes, and none does here, so a program that
// opened it would hang until the test's time limit.
void Fifo(const fs::path& at) { mkfifo(at.c_str(), 0644); }
// A link whose target is a character device that never reaches its end: a check that follows the
// link sees no regular file, while a read to the end would never finish.
void LinkToZero(const fs::path& at) { fs::create_symlink("/dev/zero", at); }

// bench.json's text with one member given twice.
void DuplicateBar(const fs::path& bench) {
    // This works on the text because a json object holds a name only once, so EditJson could not
    // produce the duplicate.
    std::ifstream in(bench / "bench.json");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const std::string bar = "\"bar\": \"0x0000E001\"";
    // Only the first match changes, which is why the error names adapters[0]. If the file spelled
    // the member differently, find would give npos and replace would throw, so the case fails
    // instead of running on an unspoilt bench.
    text.replace(text.find(bar), bar.size(), bar + ", \"bar\": \"0x0000E101\"");
    std::ofstream(bench / "bench.json") << text;
}

// Each row starts from a fresh bench with two adapters. Sizes and addresses are picked to hit one
// check: 3 << 20 is 3145728 bytes, over the limit of 1048576. The bar 0x00000051 is I/O base 0x50
// with the I/O bit set, so the register 0x10 above it covers 0x60-0x63; 0x00000079 is base 0x78,
// and the register 0x18 above it covers 0x90-0x93, which includes port 0x92. A row's name becomes
// part of a test name, so it must be unique and hold only letters, digits and underscores.
const BadBench BAD_BENCHES[] = {
    {"BenchIsAFile", [](const fs::path& b) { fs::remove_all(b); std::ofstream(b) << "{}"; },
     "tvnbench: is not a directory"},
    {"JsonIsADirectory", Replace("bench.json", Directory), "tvnbench/bench.json: is not a regular file"},
    {"JsonIsAFifo", Replace("bench.json", Fifo), "tvnbench/bench.json: is not a regular file"},
    {"JsonLinksToDevZero", Replace("bench.json", LinkToZero), "tvnbench/bench.json: is not a regular file"},
    {"JsonTooLong", [](const fs::path& b) { fs::resize_file(b / "bench.json", 3 << 20); },
     "tvnbench/bench.json: holds 3145728 bytes, more than the 1048576 it may hold"},
    {"ImageIsADirectory", Replace("adapter0.bin", Directory), "tvnbench/adapter0.bin: is not a regular file"},
    {"ImageIsAFifo", Replace("adapter0.bin", Fifo), "tvnbench/adapter0.bin: is not a regular file"},
    {"ImageLinksToDevZero", Replace("adapter0.bin", LinkToZero), "tvnbench/adapter0.bin: is not a regular file"},
    {"NestedDeep",
     [](const fs::path& b) {
         // The text is 12 + 400000 + 400000 + 1 = 800013 bytes, below the 1048576 limit, so the
         // depth is what gets refused and not the size. A parser that recursed once per bracket
         // could run out of stack here.
         std::ofstream(b / "bench.json") << "{\"machine\": " << std::string(400000, '[') << std::string(400000, ']')
                                         << "}";
     },
     "tvnbench/bench.json: nests more than 16 levels"},
    {"DuplicateMember", DuplicateBar, "tvnbench/bench.json: field \"adapters[0].bar\": given twice"},
    {"HexAsANumber", EditJson([](json& j) { j["adapters"][0]["vendorId"] = 7770; }),
     "tvnbench/bench.json: field \"adapters[0].vendorId\": expected a hexadecimal number from 0x0 to 0xFFFF, as a "
     "string like \"0xFFFF\""},
    {"TooManyAdapters",
     EditJson([](json& j) {
         // Two adapters plus 15 copies make 17, one over the limit. The copies also share one bus
         // place, so the expected message shows that the count is checked before the places are
         // compared.
         for (int i = 0; i < 15; ++i) j["adapters"].push_back(j["adapters"][1]);
     }),
     "tvnbench/bench.json: field \"adapters\": more than 16 adapters"},
    {"February31", EditJson([](json& j) { j["machine"]["clock"]["month"] = 2; j["machine"]["clock"]["day"] = 31; }),
     "tvnbench/bench.json: field \"machine.clock.day\": expected a whole number from 1 to 28"},
    {"IoBaseRegisterWithoutBit0", EditJson([](json& j) { j["adapters"][0]["bar"] = "0x0000E000"; }),
     "tvnbench/bench.json: field \"adapters\": adapter 0 is of the I/O kind, but its base address register "
     "0x0000E000 has bit 0 clear (memory space)"},
    {"IoRegistersOverThe8042", EditJson([](json& j) { j["adapters"][0]["bar"] = "0x00000051"; }),
     "tvnbench/bench.json: field \"adapters\": adapter 0 has a register at I/O ports 0x0060-0x0063, over port "
     "0x60 of the PC"},
    {"IoRegistersOverPort92", EditJson([](json& j) { j["adapters"][0]["bar"] = "0x00000079"; }),
     "tvnbench/bench.json: field \"adapters\": adapter 0 has a register at I/O ports 0x0090-0x0093, over port "
     "0x92 of the PC"},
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
    {"BadTiming", EditJson([](json& j) { j["machine"]["timing"] = "fast"; }),
     "tvnbench/bench.json: field \"machine.timing\": expected \"off\", \"typical\" or \"slowest\""},
    {"BadMachineSpeed", EditJson([](json& j) { j["machine"]["machineSpeed"] = "386"; }),
     "tvnbench/bench.json: field \"machine.machineSpeed\": expected one of 486, modern-dos, modern-uefi"},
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
     "tvnbench/bench.json: field \"adapters[0].chip\": expected one of " + PartNames()},
    {"MisspeltAdapterField", EditJson([](json& j) { j["adapters"][1]["baseAddress"] = "0xFE900000"; }),
     "tvnbench/bench.json: field \"adapters[1].baseAddress\": unknown field"},
    // A name with a line feed, a quote and a terminal escape: still one line, and only text.
    {"UnknownFieldWithControls", EditJson([](json& j) { j["adapters"][1]["bar\n\"\x1b[2J"] = 1; }),
     "tvnbench/bench.json: field \"adapters[1].bar\\n\\\"\\u001b[2J\": unknown field"},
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

// BenchDirTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class BadBenchFileTest : public BenchDirTest, public testing::WithParamInterface<BadBench> {};

// Runs once per row: make a good bench, spoil it, run each program on it, then compare status,
// both outputs and the second adapter's image.
TEST_P(BadBenchFileTest, EveryProgramNamesTheFileAndTheField) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    GetParam().spoil(Bench());
    // Read after the spoiling, so it records the spoilt state. Where the row removed the image or
    // the whole bench, ReadBytes gives an empty vector, and an image created by one of the
    // programs would then show up as a difference.
    const std::vector<uint8_t> imageBefore = ReadBytes("tvnbench/adapter1.bin");

    // A run that hangs is stopped after 20 s and fails.
    std::vector<ProgramRun> runs = {RunProgram({(BuildDir() / "tvnbench").string(), "show"}, cwd_, "", 20),
                                    RunProgram({(BuildDir() / "tvnprog").string(), "/l"}, cwd_, "", 20)};
    // The DOS program on the emulated PC reads the same bench, when it is built.
    const fs::path emulator = BuildDir() / "tvnpc", program = BuildDir() / "TVNPROG.COM";
    if (fs::exists(emulator) && fs::exists(program))
        runs.push_back(RunProgram({emulator.string(), program.string(), "/l"}, cwd_, "", 20));
    // The same text is expected of all programs, with the prefix "tvnbench: " even from tvnprog
    // and tvnpc. Comparing the whole of err also rules out a second line.
    for (const ProgramRun& run : runs) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, BenchError(GetParam().error));
    }
    // A bench that could not be read is left as it was, not replaced by a default one.
    EXPECT_EQ(ReadBytes("tvnbench/adapter1.bin"), imageBefore);
}

// The name function labels each case by its row, as in
// Files/BadBenchFileTest.EveryProgramNamesTheFileAndTheField/NotJson, where googletest would
// otherwise use the row's index.
INSTANTIATE_TEST_SUITE_P(Files, BadBenchFileTest, testing::ValuesIn(BAD_BENCHES),
                         [](const auto& info) { return std::string(info.param.name); });

using UnwritableDirectoryTest = BenchDirTest;

// Creating anything in a removed directory fails with ENOENT, also for root, whom a directory
// without write permission would not stop. The paths are in single quotes because a shell splits
// these commands into words.
TEST_F(UnwritableDirectoryTest, ABenchThatCannotBeCreatedIsOneLineAndStatus2) {
    // A current directory that is gone takes no new file, whoever runs the program.
    std::vector<std::string> programs = {"'" + (BuildDir() / "tvnbench").string() + "' show",
                                         "'" + (BuildDir() / "tvnprog").string() + "' /l"};
    const fs::path emulator = BuildDir() / "tvnpc", program = BuildDir() / "TVNPROG.COM";
    if (fs::exists(emulator) && fs::exists(program))
        programs.push_back("'" + emulator.string() + "' '" + program.string() + "' /l");
    // The shell enters the directory and removes it from under itself, so each pass can make it
    // anew. With exec the program takes the shell's place, and the status and the time limit are
    // then the program's own.
    for (const std::string& command : programs) {
        const ProgramRun run =
            RunProgram({"/bin/sh", "-c", "mkdir gone && cd gone && rmdir ../gone && exec " + command}, cwd_, "", 20);
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, BenchError("tvnbench: cannot be created (No such file or directory)")) << command;
    }
}

}  // namespace

// tvnbench's subcommands as a user types them: what they write into the bench,
// what show prints of it, and a clear refusal of bad words.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/tools/tvnbench/bench_fixture.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;

using TvnbenchTest = BenchDirTest;

// An empty part is found in any text, so a case that leaves its expected words empty would pass
// whatever the program printed.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// No init comes first: the missing bench is the condition under test.
TEST_F(TvnbenchTest, ShowWithoutABenchCreatesTheDefaultOneWithTheNoticeOnStderrOnly) {
    const ProgramRun run = Tvnbench({"show"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "tvnbench: no bench in tvnbench, creating the default bench\n");
    // starts_with, not Contains, because stdout must open with the bench itself. A notice printed
    // there, before the first line, would fail this.
    EXPECT_TRUE(run.out.starts_with("Bench tvnbench\nMachine\n  PCI BIOS: present\n  Processor mode: real\n"
                                    "  A20 line: off (8042 output port bit 1 off, controller effective; "
                                    "port 0x92 bit 1 off)\n"))
        << run.out;
    // In a PCI base address register bit 0 tells the kinds apart: 0xE001 has it set, so it means
    // I/O ports from 0xE000, while adapter 1's 0xFE900000 has it clear and is a memory address.
    EXPECT_TRUE(Contains(run.out, "Adapter 0: io kind, 1E5A/4100, bus 01, device/function 00, BAR 0x0000E001\n"
                                  "  Flash part: AT25F2048, status register 0x00\n"));
    EXPECT_TRUE(Contains(run.out, "Adapter 1: memory kind, 1E5A/4120, bus 02, device/function 00, BAR 0xFE900000\n"
                                  "  Flash part: PM25LD020C, status register 0x00\n"));
    EXPECT_FALSE(Contains(run.out, "Adapter 2"));
    EXPECT_EQ(Tvnbench({"show"}).err, "");  // now it exists
}

TEST_F(TvnbenchTest, InitWithAdaptersGivenByKindIdsPartLocationAndBaseRegister) {
    // This first init is here for its third image, adapter2.bin, which the second init has to
    // remove. The three adapters have the same words and can share a bench because each gets its
    // own default bus and ports.
    ASSERT_EQ(Tvnbench({"init", "--adapter", "io:1E5A:4100:AT25F2048", "--adapter", "io:1E5A:4100:AT25F2048",
                        "--adapter", "io:1E5A:4100:AT25F2048"})
                  .status,
              0);
    // The long form appends BUS:DEVFN:BAR to the four required fields, all numbers in hexadecimal
    // without 0x. The second adapter leaves these out and is at index 1, so it gets bus 02 and
    // 0xE001 + 0x100 = 0xE101. Its vendor in lower case, 11ab, is shown as 11AB.
    const ProgramRun run = Tvnbench({"init", "--adapter", "memory:1B4B:9480:Winbond:03:08:FEB00000", "--adapter",
                                     "io:11ab:6440:PM25LV020"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");

    const std::string show = Tvnbench({"show"}).out;
    EXPECT_TRUE(Contains(show, "Adapter 0: memory kind, 1B4B/9480, bus 03, device/function 08, BAR 0xFEB00000\n"
                               "  Flash part: Winbond, status register 0x00\n"))
        << show;
    // Left out, the location and base register follow the adapter's place on the bench.
    EXPECT_TRUE(Contains(show, "Adapter 1: io kind, 11AB/6440, bus 02, device/function 00, BAR 0x0000E101\n"
                               "  Flash part: PM25LV020, status register 0x00\n"))
        << show;
    EXPECT_FALSE(Contains(show, "Adapter 2"));
    // The earlier bench's third image does not linger.
    EXPECT_TRUE(fs::exists(Bench() / "adapter1.bin"));
    EXPECT_FALSE(fs::exists(Bench() / "adapter2.bin"));
    // init leaves each flash erased, and an erased flash byte reads 0xFF. 262144 bytes are
    // 0x40000, the size of an image on the bench.
    EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), std::vector<uint8_t>(262144, 0xFF));
}

// One refused command line: the words after the program's name, and what stderr must contain. A
// case should break one rule only, or another check may answer first with a different message.
struct BadWords {
    std::vector<std::string> words;
    std::string error;  // a part of the message on stderr
};

// GoogleTest prints a failing parameter through this operator, which it finds because it stands in
// the namespace of BadWords. The brackets show where a word ends when it holds spaces, as in
// "[--memory-at-0] [53 FF 00]".
std::ostream& operator<<(std::ostream& os, const BadWords& b) {
    for (const std::string& w : b.words) os << "[" << w << "] ";
    return os;
}

class TvnbenchRefusesTest : public BenchDirTest, public testing::WithParamInterface<BadWords> {};

TEST_P(TvnbenchRefusesTest, WithAMessageAndTheBenchUnchanged) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    const std::string before = ReadBenchJson().dump();
    const std::vector<uint8_t> imageBefore = ReadBytes("tvnbench/adapter0.bin");
    const ProgramRun run = Tvnbench(GetParam().words);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, GetParam().error)) << run.err;
    EXPECT_EQ(ReadBenchJson().dump(), before);
    EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), imageBefore);
}

// Some cases sit just past a limit. Status 03 sets bits 0 and 1, outside 0x9C (binary 1001 1100).
// 2011 is no leap year, so it has no 29 February. BAR 51 means base 0x50, and a register 0x10
// above it lands on port 0x60. Bases 0xE000 and 0xE008 are too close for two register blocks,
// whereas the shared-location case uses E101 so that only the bus and device clash. "load 2
// fw.bin" names a file this test never writes: the adapter number has to be refused before the
// file is looked for.
INSTANTIATE_TEST_SUITE_P(
    Words, TvnbenchRefusesTest,
    testing::Values(
        BadWords{{"init", "--adapter", "io:1E5A:4100"}, "--adapter: expected KIND:VENDOR:DEVICE:CHIP"},
        BadWords{{"init", "--adapter", "pci:1E5A:4100:AT25F2048"}, "kind \"pci\" is not io or memory"},
        BadWords{{"init", "--adapter", "io:1E5A:4100:AT25F4096"}, "chip \"AT25F4096\" is not one of AT25F2048"},
        BadWords{{"init", "--adapter", "io:1E5A5:4100:AT25F2048"}, "vendor ID \"1E5A5\""},
        BadWords{{"init", "--adapter", "io:1E5A:4100:AT25F2048:100:00:E001"}, "bus \"100\""},
        BadWords{{"init", "--adapter", "io:1E5A:4100:AT25F2048", "--adapter", "io:1E5A:4100:Winbond:01:00:E101"},
                 "adapters 0 and 1 are both at bus 01 device/function 00"},
        BadWords{{"init", "--adapter", "io:1E5A:4100:AT25F2048:01:00:E001", "--adapter",
                  "io:1E5A:4100:Winbond:02:00:E009"},
                 "adapters 0 and 1 have registers at the same I/O ports"},
        BadWords{{"init", "--adapter", "memory:1E5A:4120:AT25F2048:01:00:FE900000", "--adapter",
                  "memory:1E5A:4120:Winbond:02:00:FE90C000"},
                 "adapters 0 and 1 have registers at the same memory addresses"},
        BadWords{{"set", "--mode", "protected"}, "--mode"},
        BadWords{{"set", "--memory-at-0", "53 FF 00"}, "--memory-at-0: expected 8 bytes"},
        BadWords{{"set", "--flash-status", "0", "03"}, "only bits 2, 3, 4 and 7 (0x9C)"},
        BadWords{{"set", "--flash-status", "2", "80"}, "--flash-status: no adapter 2 on the bench"},
        BadWords{{"set", "--date", "2011-13-01"}, "--date: expected YYYY-MM-DD"},
        BadWords{{"set", "--date", "2011-02-29"}, "--date: expected YYYY-MM-DD"},
        BadWords{{"init", "--adapter", "io:1E5A:4100:AT25F2048:01:00:E000"},
                 "--adapter: adapter 0 is of the I/O kind, but its base address register 0x0000E000 has bit 0 clear"},
        BadWords{{"init", "--adapter", "io:1E5A:4100:AT25F2048:01:00:51"},
                 "--adapter: adapter 0 has a register at I/O ports 0x0060-0x0063, over port 0x60 of the PC"},
        BadWords{{"load", "0", "/dev/zero"}, "/dev/zero: is not a regular file"},
        BadWords{{"load", "0", "."}, ".: is not a regular file"},
        BadWords{{"set", "--busy-reads", "0", "0x10"}, "--busy-reads: \"0x10\" is not a whole number up to 1000000"},
        BadWords{{"set", "--timing", "fast"}, "--timing: fast not in {off,typical,slowest}"},
        BadWords{{"set", "--machine-speed", "386"}, "--machine-speed: 386 not in {486,modern-dos,modern-uefi}"},
        BadWords{{"load", "2", "fw.bin"}, "adapter 2 is not on the bench (it has 2)"},
        BadWords{{"load", "0", "missing.bin"}, "missing.bin: cannot be opened"},
        BadWords{{"fault", "0", "stuck-go"}, "no fault named \"stuck-go\""},
        BadWords{{"fault", "0", "identifier"}, "fault identifier needs a value within 0xFFFF"},
        BadWords{{"fault", "0", "no-part", "1"}, "fault no-part takes no value"},
        BadWords{{"fault", "1", "erase-dead-sector", "4"}, "fault erase-dead-sector: a value within 0x3"},
        BadWords{{"fault", "1", "clear", "1"}, "fault clear takes no value"},
        BadWords{{"fault", "3", "no-part"}, "adapter 3 is not on the bench (it has 2)"}));

TEST_F(TvnbenchTest, SetChangesTheMachineAsShowTellsIt) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    // Memory bytes are accepted with or without spaces, and show prints both the same way. With
    // the controller ineffective, "--a20 on" has to act through port 0x92: its bit 1 goes on while
    // the 8042 bit stays off. Completion reads are set on adapter 0 only and busy reads on adapter
    // 1 only, so a value stored on the wrong adapter shows up below as a number other than 0.
    const ProgramRun run = Tvnbench({"set", "--mode", "v86", "--pci-bios", "absent", "--controller", "ineffective",
                                     "--a20", "on", "--memory-at-0", "01 02 03 04 05 06 07 08", "--memory-at-1mib",
                                     "0102030405060708", "--flash-status", "1", "8C", "--completion-reads", "0", "3",
                                     "--busy-reads", "1", "10"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const std::string show = Tvnbench({"show"}).out;
    EXPECT_TRUE(Contains(show, "Machine\n  PCI BIOS: absent\n  Processor mode: virtual-8086\n"
                               "  A20 line: on (8042 output port bit 1 off, controller without effect; "
                               "port 0x92 bit 1 on)\n"
                               "  Memory at 0:     01 02 03 04 05 06 07 08\n"
                               "  Memory at 1 MiB: 01 02 03 04 05 06 07 08\n"))
        << show;
    EXPECT_TRUE(Contains(show, "  Flash part: AT25F2048, status register 0x00\n"
                               "  Controller completion reads: 3, flash busy status reads: 0\n"))
        << show;
    // 8C is binary 1000 1100: bits 7, 3 and 2, all within the mask 0x9C that set accepts. The
    // part's name in the same string ties the values to adapter 1.
    EXPECT_TRUE(Contains(show, "  Flash part: PM25LD020C, status register 0x8C\n"
                               "  Controller completion reads: 0, flash busy status reads: 10\n"))
        << show;

    // Back from the changed state, so the options are shown to work in both directions. Port 0x92
    // bit 1, turned on above, must be off again.
    ASSERT_EQ(Tvnbench({"set", "--controller", "effective", "--a20", "off", "--mode", "real"}).status, 0);
    EXPECT_TRUE(Contains(Tvnbench({"show"}).out,
                         "  Processor mode: real\n  A20 line: off (8042 output port bit 1 off, controller effective; "
                         "port 0x92 bit 1 off)\n"));
}

TEST_F(TvnbenchTest, LoadPutsAFileAtFlashAddressZeroAndSaveWritesTheWholeFlash) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    const std::vector<uint8_t> image = MakeSampleImage(0x1E5A, 0x4120, 0x10000);
    WriteBytes("fw.bin", image);
    ASSERT_EQ(Tvnbench({"load", "1", "fw.bin"}).status, 0);

    // load fills the rest of the flash, from the end of the file to 262144 bytes, with 0xFF, and
    // save returns that whole length rather than the length of the file loaded.
    std::vector<uint8_t> expected = image;
    expected.resize(262144, 0xFF);
    EXPECT_EQ(ReadBytes("tvnbench/adapter1.bin"), expected);
    EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), std::vector<uint8_t>(262144, 0xFF));

    const ProgramRun save = Tvnbench({"save", "1", "back.bin"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(ReadBytes("back.bin"), expected);
    // Counted over the file alone: the padding is 0xFF and adds nothing. Bytes of the file that
    // are themselves 0xFF do not count as programmed either.
    const auto programmed = std::count_if(image.begin(), image.end(), [](uint8_t b) { return b != 0xFF; });
    EXPECT_TRUE(Contains(Tvnbench({"show"}).out,
                         "  Flash: " + std::to_string(programmed) + " of 262144 bytes programmed (not 0xFF)\n"));

    // One byte over the limit, the smallest file that must be refused. It is all zeros, so even a
    // partial copy into the flash would differ from the image expected below.
    WriteBytes("big.bin", std::vector<uint8_t>(262145, 0x00));
    const ProgramRun tooBig = Tvnbench({"load", "1", "big.bin"});
    EXPECT_NE(tooBig.status, 0);
    EXPECT_EQ(tooBig.err, "tvnbench: big.bin: holds 262145 bytes, more than the 262144 it may hold\n");
    EXPECT_EQ(ReadBytes("tvnbench/adapter1.bin"), expected);
}

// Fault values are hexadecimal with or without 0x: "0x1234" and "3FF10" are both taken, and both
// are stored and shown with the prefix.
TEST_F(TvnbenchTest, FaultsAreSetClearedOneByOneOrAllAndListedByShow) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    ASSERT_EQ(Tvnbench({"fault", "1", "identifier", "0x1234"}).status, 0);
    ASSERT_EQ(Tvnbench({"fault", "1", "always-busy"}).status, 0);
    ASSERT_EQ(Tvnbench({"fault", "1", "read-flip-at", "3FF10"}).status, 0);
    std::string show = Tvnbench({"show"}).out;
    EXPECT_TRUE(Contains(show, "  Faults:\n"
                               "    identifier 0x1234: the part answers this identifier instead of its own\n"
                               "    always-busy: the status register's busy bit never clears\n"
                               "    read-flip-at 0x3FF10: a read returns this address's byte inverted\n"))
        << show;
    // Faults belong to one adapter, and an adapter without any keeps an empty object, not null or
    // a missing key.
    EXPECT_EQ(ReadBenchJson()["adapters"][0]["faults"], nlohmann::json::object());

    ASSERT_EQ(Tvnbench({"fault", "1", "always-busy", "off"}).status, 0);
    // "off" removes the fault's key instead of storing false, and leaves the other two with their
    // values.
    EXPECT_EQ(ReadBenchJson()["adapters"][1]["faults"],
              (nlohmann::json{{"identifier", "0x1234"}, {"read-flip-at", "0x3FF10"}}));
    ASSERT_EQ(Tvnbench({"fault", "1", "clear"}).status, 0);
    EXPECT_EQ(ReadBenchJson()["adapters"][1]["faults"], nlohmann::json::object());
    show = Tvnbench({"show"}).out;
    EXPECT_TRUE(Contains(show, "  Faults: none\n  Flash: erased\n")) << show;
}

TEST_F(TvnbenchTest, ShowTellsTheProtocolFaultsOfTheLastRun) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    EXPECT_TRUE(Contains(Tvnbench({"show"}).out, "Last run: 0 protocol faults\nAdapter 0:"));
    // Writes the record into bench.json directly, in place of a run. The count is the total and
    // the list may hold fewer texts, so show must work out the rest: 103 - 2 = 101 more.
    EditBenchJson([](nlohmann::json& bench) {
        bench["lastRun"] = {{"protocolFaultCount", 103},
                            {"protocolFaults", {"I/O controller at 0xE001: first", "I/O controller at 0xE001: second"}}};
    });
    EXPECT_TRUE(Contains(Tvnbench({"show"}).out, "Last run: 103 protocol faults\n"
                                                 "  I/O controller at 0xE001: first\n"
                                                 "  I/O controller at 0xE001: second\n"
                                                 "  ... and 101 more\n"));
}

}  // namespace

namespace {

// bench.json as an earlier version wrote it: without the fields added since.
nlohmann::ordered_json WithoutLaterFields(nlohmann::ordered_json bench) {
    // The bench is taken by value, so the caller's copy keeps its fields. "machine" has to be
    // present: indexing a missing key creates a null, and erasing from a null throws.
    bench.erase("trace");
    bench.erase("lastRun");
    bench["machine"].erase("clock");
    for (auto& adapter : bench["adapters"]) adapter.erase("busyReads");
    return bench;
}

// load is the first command here and creates the default bench itself. The 7 completion reads are
// a value no default would give, which shows that upgrade keeps what it finds.
TEST_F(BenchDirTest, UpgradeFillsInAnEarlierVersionsFieldsAndKeepsTheImages) {
    WriteBytes("fw.bin", MakeSampleImage(0x1E5A, 0x4100, 0x40000));
    ASSERT_EQ(Tvnbench({"load", "0", "fw.bin"}).status, 0);
    ASSERT_EQ(Tvnbench({"set", "--completion-reads", "1", "7"}).status, 0);
    const std::vector<uint8_t> image = ReadBytes("tvnbench/adapter0.bin"), json = ReadBytes("tvnbench/bench.json");
    const auto current = nlohmann::ordered_json::parse(json);
    // ordered_json keeps the keys in the order of the file, and its comparison depends on that
    // order, so upgrade must also put the missing fields back in their places. The equality below
    // holds only while the removed fields have their default values: a "set --busy-reads" before
    // this point would break it.
    const std::string old = WithoutLaterFields(current).dump(2);
    WriteBytes("tvnbench/bench.json", {old.begin(), old.end()});
    // An ordinary command refuses the older file with status 2 and does not upgrade it on its own.
    const ProgramRun refused = Tvnbench({"show"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("bench.json"), std::string::npos) << refused.err;

    const ProgramRun upgrade = Tvnbench({"upgrade"});
    ASSERT_EQ(upgrade.status, 0) << upgrade.err;
    EXPECT_EQ(nlohmann::ordered_json::parse(ReadBytes("tvnbench/bench.json")), current)
        << "the missing fields as a fresh bench has them, the rest (completion reads 7) kept";
    EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), image);
    EXPECT_EQ(Tvnbench({"show"}).status, 0);
}

// What no default can stand for stays an error, and bench.json stays as it was.
TEST_F(BenchDirTest, UpgradeRefusesWhatIsNoEarlierBench) {
    ASSERT_EQ(Tvnbench({"show"}).status, 0);
    // The starting point is a bench that upgrade would accept, so each refusal below comes from
    // the one change made to it.
    auto bench = WithoutLaterFields(nlohmann::ordered_json::parse(ReadBytes("tvnbench/bench.json")));
    for (const auto& [field, change] : std::vector<std::pair<std::string, std::function<void(nlohmann::ordered_json&)>>>{
             {"adapters[0].chip", [](nlohmann::ordered_json& b) { b["adapters"][0].erase("chip"); }},
             {"adapters", [](nlohmann::ordered_json& b) { b.erase("adapters"); }},
             {"speed", [](nlohmann::ordered_json& b) { b["speed"] = 1; }}}) {
        SCOPED_TRACE(field);
        // A fresh copy for each case, so that the changes do not add up.
        nlohmann::ordered_json broken = bench;
        change(broken);
        const std::string text = broken.dump(2);
        WriteBytes("tvnbench/bench.json", {text.begin(), text.end()});
        const ProgramRun run = Tvnbench({"upgrade"});
        EXPECT_EQ(run.status, 2);
        // The quotes are part of the match: "adapters" with its closing quote is not satisfied by
        // a message about "adapters[0].chip".
        EXPECT_NE(run.err.find("\"" + field + "\""), std::string::npos) << run.err;
        // Compared as bytes, not as parsed JSON: a refused upgrade may not even write the same
        // content back in another layout.
        EXPECT_EQ(ReadBytes("tvnbench/bench.json"), std::vector<uint8_t>(text.begin(), text.end()));
    }
}

}  // namespace

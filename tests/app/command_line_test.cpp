// The command line end to end: exact output, exit status, and whether the
// machine was touched; the parse result and the number conversion in detail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/hex_number.h"
#include "app/options.h"
#include "app/parse_options.h"
#include "flash/flash_range.h"
#include "sim/adapter.h"
#include "tests/app/front_fixture.h"

namespace {

const std::string SHORT_HELP =
    "command: tvnprog [options]\n\n"
    " /c ctlr#    -- assign adapter number, default 0\n"
    " /r filename -- read, backup binary into filename from flash\n"
    " /w filename -- write, write binary into flash from filename\n"
    " /l          -- list, list all adapters found\n"
    "\n"
    "Example:\n"
    "  Write flash from file fw_4100.bin into adapter#0\n"
    "  command: tvnprog /c 0 /w fw_4100.bin [Enter]\n";

const std::string EXTENDED_HELP =
    "command: tvnprog [options]\n"
    "\n"
    "options:\n"
    "--- for public use ---\n"
    "/c ctlr#    -- assign adapter number [ctlr#], default ctlr# = 0\n"
    "/r filename -- read binary, backup binary into a filename from flash\n"
    "/w filename -- write binary, write binary into flash from filename\n"
    "/l          -- list adapters\n"
    "\n"
    "--- for private use ---\n"
    "/e          -- erase flash\n"
    "/x          -- clear BIOS settings\n"
    "/p          -- clear hba_flag, Ven_Str, Ven_Str_Long and Dev_Str settings\n"
    "/i pos      -- show flash content(256 bytes) start from [pos], \n"
    "               default pos = 0x3FF00\n"
    "/s val      -- write [val] into flash status register, default val = 0\n"
    "/m          -- clear BIOS settings(/x) and update the SAS address & serial#\n"
    "               (for manufacture and test)\n"
    "/mv         -- update vendor(short, long) and device name\n"
    "/wm(removed)-- same as /w but change the vendor/device from Tavon 1E5A/4100 to\n"
    "               Marvell 11AB/6440\n"
    "/wa(removed)-- same as /w but change the vendor/device from Tavon 1E5A/4100 to\n"
    "               Adaptec 9005/0450\n"
    "/id         -- modify vendor id & device id, format: /id <vendorid> <deviceid>\n"
    "/t          -- debug only\n"
    "/helpex     -- print extra helps";

const std::string LIST =
    "Adapter Information\n"
    "  Adapter#00\n"
    "    VendorID/DeviceID/Bus/DevFunc: 1E5A/4100/02/08  I/O Address: E000\n"
    "\n";

const std::string NOT_FOUND = "  Adapter not found\n";

enum class Touched { Nothing, NoScan, Scanned };

struct CommandCase {
    std::vector<std::string> words;
    std::string out;  // after the banner
    int status;
    Touched touched;
};

std::ostream& operator<<(std::ostream& os, const CommandCase& c) {
    os << "words:";
    for (const std::string& w : c.words) os << " [" << w << "]";
    return os;
}

class CommandLineTest : public FrontTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLineTest, OutputStatusAndMachineAccess) {
    const CommandCase& c = GetParam();
    AddPciFunction(0x1E5A, 0x4100, 0x02, 0x08, 0x0000E001);
    const MainRun run = Run(c.words);
    EXPECT_EQ(run.out, BANNER + c.out);
    EXPECT_EQ(run.status, c.status);
    const bool touched = !machine.record.entries.empty();
    const bool scanned = machine.record.count(sim::AccessKind::PciFind) > 0;
    EXPECT_EQ(touched, c.touched != Touched::Nothing);
    EXPECT_EQ(scanned, c.touched == Touched::Scanned);
    EXPECT_FALSE(machine.a20.line()) << "the A20 line is left as found";
    EXPECT_TRUE(machine.protocolFaults.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(
        CommandCase{{}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/C", "0", "/l"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/L"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"-"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/wm", "fw.bin"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"-wa", "fw.bin"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/h"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/1"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/?"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/???"}, EXTENDED_HELP, 1, Touched::Nothing},
        CommandCase{{"/helpex"}, EXTENDED_HELP, 1, Touched::Nothing},
        CommandCase{{"-HelpEX"}, EXTENDED_HELP, 1, Touched::Nothing},
        CommandCase{{"/l", "/c", "0", "/HELPEX"}, EXTENDED_HELP, 1, Touched::Nothing},
        CommandCase{{"/?", "/helpex"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/helpex", "/?"}, EXTENDED_HELP, 1, Touched::Nothing},
        CommandCase{{"list"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/c", "0", "/l", "fw.bin"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"fw.bin", "/w"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/help"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/id", "1E5A"}, SHORT_HELP, 1, Touched::Nothing},
        CommandCase{{"/c", "0"}, "", 0, Touched::NoScan},
        CommandCase{{"/c"}, "", 0, Touched::NoScan},
        CommandCase{{"/c", "/l"}, "", 0, Touched::NoScan},
        CommandCase{{"/id", "1E5A", "4100"}, "", 0, Touched::NoScan},
        CommandCase{{"/l"}, LIST, 0, Touched::Scanned},
        CommandCase{{"-LIST"}, LIST, 0, Touched::Scanned},
        CommandCase{{"-id", "/l"}, LIST, 0, Touched::Scanned},
        CommandCase{{"/w", "fw.bin", "/l"}, LIST, 0, Touched::Scanned},
        CommandCase{{"/c", "100", "/l"}, LIST, 0, Touched::Scanned},
        CommandCase{{"/c", "10", "/l"}, NOT_FOUND, 1, Touched::Scanned},
        CommandCase{{"-CtLr", "1", "/l"}, NOT_FOUND, 1, Touched::Scanned},
        CommandCase{{"/c", "1", "/w", "fw.bin"}, NOT_FOUND, 1, Touched::Scanned}));

TEST_F(FrontTest, NoAdapterAtAllIsNotFound) {
    machine.pci.present = false;
    const MainRun run = Run({"/l"});
    EXPECT_EQ(run.out, std::string(BANNER) + NOT_FOUND);
    EXPECT_EQ(run.status, 1);
}

// The flash part is identified through the adapter's operation table.
TEST_F(FrontTest, TestOptionPrintsListAndCurrentLine) {
    sim::AdapterSpec adapterSpec;
    adapterSpec.bus = 0x02;
    adapterSpec.devFunc = 0x08;
    adapterSpec.bar = 0x0000E001;
    sim::AddAdapter(machine, adapterSpec);
    const MainRun run = Run({"/t"});
    EXPECT_EQ(run.out, BANNER + LIST + "Current: Adapter#00  [AT25F2048]\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(FrontTest, UnknownFlashPartTurnsWriteIntoNothingWithStatusTwo) {
    sim::AdapterSpec adapterSpec;
    adapterSpec.bus = 0x02;
    adapterSpec.devFunc = 0x08;
    adapterSpec.bar = 0x0000E001;
    sim::Adapter& adapter = sim::AddAdapter(machine, adapterSpec);
    adapter.flash.faults.identifier = 0x1234;
    const MainRun run = Run({"/w", "fw.bin"});
    EXPECT_EQ(run.out, BANNER + LIST + "Unknown Flash Type\nCurrent: Adapter#00  [Unknown]\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(adapter.flash.contents, std::vector<uint8_t>(sim::FLASH_BYTES, 0xFF));
    EXPECT_TRUE(machine.protocolFaults.empty());
}

class DispatchTest : public FrontTest {
protected:
    DispatchTest() {
        adapterSpec.bus = 0x02;
        adapterSpec.devFunc = 0x08;
        adapterSpec.bar = 0x0000E001;
    }
    sim::AdapterSpec adapterSpec;
};

// Memory-kind registers above 1 MiB with bit 20 set: reachable only once A20 is on.
TEST_F(DispatchTest, MemoryKindAdapterIsIdentifiedThroughTheWindow) {
    sim::AddAdapter(machine, adapterSpec);
    sim::AdapterSpec mmio;
    mmio.kind = sim::ControllerKind::Mmio;
    mmio.deviceId = 0x4120;
    mmio.chip = sim::ChipType::PM25LD020C;
    mmio.bus = 0x03;
    mmio.bar = 0xFE500000;
    sim::AddAdapter(machine, mmio);
    const MainRun run = Run({"/c", "1", "/t"});
    EXPECT_EQ(run.out, BANNER +
                           std::string("Adapter Information\n"
                                       "  Adapter#00\n"
                                       "    VendorID/DeviceID/Bus/DevFunc: 1E5A/4100/02/08  I/O Address: E000\n"
                                       "  Adapter#01\n"
                                       "    VendorID/DeviceID/Bus/DevFunc: 1E5A/4120/03/00  I/O Address: FE500000\n"
                                       "\n"
                                       "Current: Adapter#01  [PM25LD020C]\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(machine.a20.line());
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(DispatchTest, EraseReportsItsOutcome) {
    sim::Adapter& adapter = sim::AddAdapter(machine, adapterSpec);
    adapter.flash.contents[0x1234] = 0x00;
    MainRun run = Run({"/e"});
    EXPECT_EQ(run.out, BANNER + LIST + "Current: Adapter#00  [AT25F2048]\nErase OK\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(adapter.flash.contents[0x1234], 0xFF);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(DispatchTest, FailedEraseEndsWithStatusTwo) {
    sim::Adapter& adapter = sim::AddAdapter(machine, adapterSpec);
    adapter.flash.faults.goStuckOpcode = 0x52;  // the part's sector erase
    const MainRun run = Run({"/e"});
    ASSERT_GE(run.out.size(), 16u);
    EXPECT_EQ(run.out.substr(run.out.size() - 16), "Failed to erase\n");
    EXPECT_EQ(run.out.find("Erase OK"), std::string::npos);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(machine.a20.line());
    EXPECT_TRUE(machine.protocolFaults.empty());
}

struct ValueCase {
    std::vector<std::string> words;
    std::string line;  // what the operation prints with the value it was given
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.line; }

class OptionValueTest : public DispatchTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(OptionValueTest, ValueReachesTheOperation) {
    sim::AddAdapter(machine, adapterSpec);
    const MainRun run = Run(GetParam().words);
    EXPECT_NE(run.out.find(GetParam().line), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Words, OptionValueTest,
    ::testing::Values(ValueCase{{"/i"}, "Print flash content at 0x3FF00,"},
                      ValueCase{{"/i", "10", "/i"}, "Print flash content at 0x10,"},
                      ValueCase{{"/s", "1FF"}, "Writing 0xFF to"},
                      ValueCase{{"-STATUS"}, "Writing 0x0 to"},
                      ValueCase{{"/l", "/s", "7"}, "Writing 0x7 to"}));

TEST_F(DispatchTest, ReadLastKeepsTheEarlierFileName) {
    sim::Adapter& adapter = sim::AddAdapter(machine, adapterSpec);
    adapter.flash.contents[0x100] = 0x5A;
    // The process's own name: test programs of other build trees may run this test at the same time.
    const std::string path = testing::TempDir() + "front_read_last." + std::to_string(getpid()) + ".bin";
    std::remove(path.c_str());
    const MainRun run = Run({"/w", path, "/r"});
    EXPECT_EQ(run.status, 0);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << run.out;
    std::vector<uint8_t> image(sim::FLASH_BYTES + 1);
    EXPECT_EQ(std::fread(image.data(), 1, image.size(), f), size_t(sim::FLASH_BYTES));
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(image[0x100], 0x5A);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(DispatchTest, ReadWithoutFileNameEndsWithStatusTwo) {
    sim::AddAdapter(machine, adapterSpec);
    const MainRun run = Run({"/r"});
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(machine.a20.line());
}

struct ParseCase {
    std::vector<std::string> words;
    uint32_t operation;
    std::string fileName;
    int32_t dumpOffset;
    uint8_t adapterNumber;
    uint8_t statusValue;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    os << "words:";
    for (const std::string& w : c.words) os << " [" << w << "]";
    return os;
}

class ParseOptionsTest : public ::testing::TestWithParam<ParseCase> {};

const int32_t DEFAULT_OFFSET = int32_t(CONFIG_OFFSET);

TEST_P(ParseOptionsTest, Fields) {
    const ParseCase& c = GetParam();
    std::vector<std::string> storage{"tvnprog"};
    storage.insert(storage.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& w : storage) argv.push_back(w.data());
    CommandOptions options = {OP_NONE, "", DEFAULT_OFFSET, 0, 0};
    ASSERT_EQ(ParseOptions(int(argv.size()), argv.data(), &options), PARSE_OK);
    EXPECT_EQ(options.operation, c.operation);
    EXPECT_EQ(std::string(options.fileName), c.fileName);
    EXPECT_EQ(options.dumpOffset, c.dumpOffset);
    EXPECT_EQ(options.adapterNumber, c.adapterNumber);
    EXPECT_EQ(options.statusValue, c.statusValue);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ParseOptionsTest,
    ::testing::Values(ParseCase{{"/c", "10"}, OP_NONE, "", DEFAULT_OFFSET, 0x10, 0},
                      ParseCase{{"/c", "100"}, OP_NONE, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/c", "3", "/c"}, OP_NONE, "", DEFAULT_OFFSET, 3, 0},
                      ParseCase{{"/s", "1FF"}, OP_STATUS, "", DEFAULT_OFFSET, 0, 0xFF},
                      ParseCase{{"/s"}, OP_STATUS, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/i"}, OP_INFO, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/i", "10", "-INFO"}, OP_INFO, "", 0x10, 0, 0},
                      ParseCase{{"/i", "-1"}, OP_INFO, "", -1, 0, 0},
                      ParseCase{{"/i", "80000000"}, OP_INFO, "", 0x7FFFFFFF, 0, 0},
                      ParseCase{{"/w", "fw.bin", "/r"}, OP_READ, "fw.bin", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/r", "/l"}, OP_READ, "/l", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/r"}, OP_READ, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/l", "-Write", "a.bin"}, OP_WRITE, "a.bin", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/w", "a.bin", "/l"}, OP_LIST, "a.bin", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/c", "/l"}, OP_NONE, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/e"}, OP_ERASE, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/p"}, OP_PARAM, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"-PARAM"}, OP_PARAM, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/m"}, OP_MARKET, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/Market"}, OP_MARKET, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"-mV"}, OP_MV, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/x"}, OP_CLEAR, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/t"}, OP_TEST, "", DEFAULT_OFFSET, 0, 0},
                      ParseCase{{"/erase", "/Status", "7"}, OP_STATUS, "", DEFAULT_OFFSET, 0, 7}));

class IdOverrideTest : public FrontTest {};

TEST_F(IdOverrideTest, TwoValuesSetBothIdsLowSixteenBits) {
    std::vector<std::string> words{"tvnprog", "/ID", "11AB6440", "-1"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    CommandOptions options = {OP_NONE, "", DEFAULT_OFFSET, 0, 0};
    ASSERT_EQ(ParseOptions(int(argv.size()), argv.data(), &options), PARSE_OK);
    EXPECT_EQ(g_IdOverride.vendorId, 0x6440);
    EXPECT_EQ(g_IdOverride.deviceId, 0xFFFF);
    EXPECT_EQ(g_IdOverride.active, 1);
    EXPECT_EQ(options.operation, OP_NONE);
}

TEST_F(IdOverrideTest, OneWordAfterIdSetsNothing) {
    std::vector<std::string> words{"tvnprog", "-Id", "/l"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    CommandOptions options = {OP_NONE, "", DEFAULT_OFFSET, 0, 0};
    ASSERT_EQ(ParseOptions(int(argv.size()), argv.data(), &options), PARSE_OK);
    EXPECT_EQ(g_IdOverride.active, 0);
    EXPECT_EQ(options.operation, OP_LIST);
}

struct HexCase {
    const char* word;
    uint32_t value;
};

class HexNumberTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexNumberTest, Converts) { EXPECT_EQ(ParseHexNumber(GetParam().word), GetParam().value) << GetParam().word; }

INSTANTIATE_TEST_SUITE_P(Words, HexNumberTest,
                         ::testing::Values(HexCase{"1F", 0x1F}, HexCase{"  \t1f", 0x1F}, HexCase{"+aB", 0xAB},
                                           HexCase{"-1", 0xFFFFFFFF}, HexCase{"0x1A", 0x1A},
                                           HexCase{"0X1a", 0x1A}, HexCase{"-0x10", 0xFFFFFFF0},
                                           HexCase{"12zz", 0x12}, HexCase{"1 2", 0x1}, HexCase{"zz", 0},
                                           HexCase{"", 0}, HexCase{"0x", 0}, HexCase{"0xg1", 0},
                                           HexCase{"+-1", 0}, HexCase{"- 1", 0},
                                           HexCase{"7FFFFFFF", 0x7FFFFFFF}, HexCase{"80000000", 0x7FFFFFFF},
                                           HexCase{"FFFFFFFF", 0x7FFFFFFF},
                                           HexCase{"123456789ABCDEF0", 0x7FFFFFFF},
                                           HexCase{"-80000000", 0x80000001},
                                           HexCase{"-7FFFFFFF", 0x80000001},
                                           HexCase{"00000000000012", 0x12}));

}  // namespace

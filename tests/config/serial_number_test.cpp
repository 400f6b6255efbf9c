// /m: the dialogue, what each way of stopping leaves behind, and the
// judgement of the serial number's length.
#include "config/config_ops.h"
#include "tests/config/config_fixture.h"

namespace {

const char* const PROMPT = "New Serial Number: ";
const char* const QUESTION = "Are you sure to update serial# [y|n]? ";
// The console line prints the address in lower case, while the log record below has it in upper
// case.
const char* const MAC_LINE = "MAC Address = 12-34-56-00-00-2b\n";
const Bytes MAC_FILE = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
// Serves two purposes: the file after one allocation from MAC_FILE, and a used-up range, since the
// sequence 0x00002B already equals the limit.
const Bytes MAC_FILE_USED = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
const char* const SUCCESS_RECORD = "2011051702143045012_ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n";
const char* const LIMIT_RECORD = "2011051702143045012_Error: MAC address exceeds the Limit\r\n_58\r\r\n";

// A block that /m must replace entirely.
Bytes OldBlock() {
    // The fill differs from both the erased value and the default block's contents, so a byte that
    // survives the reset shows up in the comparison.
    Bytes b(256, 0x5A);
    FixChecksum(b);
    return b;
}

// The default block of adapter 0x4100 with a serial number and the SAS
// address of 12-34-56-00-00-2B in all eight slots.
Bytes NewBlock(const std::string& serial = "ABCDEFGHIJKLMNOP") {
    Bytes b = DefaultBlock(0x4100);
    std::copy(serial.begin(), serial.end(), b.begin() + 0x24);
    const uint8_t sas[8] = {0x51, 0x23, 0x45, 0x60, 0x00, 0x02, 0xB0, 0x00};
    for (unsigned k = 0; k < 8; ++k) std::copy(sas, sas + 8, b.begin() + 0x38 + 8 * k);
    // DefaultBlock's checksum no longer fits once the serial number and addresses are in, so it is
    // computed again last.
    FixChecksum(b);
    return b;
}

uint8_t RunSerialNumber() { return UpdateSerialNumber(); }

// Tells how far the operation came: Old means the reset failed, Default that it stopped between
// reset and commit, New that the commit succeeded. The last one is a commit with a single byte
// that did not take.
enum class BlockAfter { Old, Default, New, NewWithDeadByte24 };
enum class LogAfter { Empty, LimitRecord, SuccessRecord, NotCreated };

struct Stop {
    const char* name;
    std::string input;
    bool macFile = true;
    bool rangeUsedUp = false;
    bool logFile = true;
    sim::FlashFaults faults;
    std::string out;  // after the lower layers' lines, if any
    // Exactly one of status and result is set in each row; the other is -1, which is also the
    // value Outcome starts with.
    int status;       // exit status when the run ends the process, else -1
    int result;       // the operation's result when it returns, else -1
    BlockAfter block;
    bool addressConsumed;
    LogAfter log;
};

class Lifecycle : public ConfigTest, public ::testing::WithParamInterface<Stop> {};

// The rows follow the order of the operation: reset the block, ask for the number, ask for
// confirmation, take an address, commit the block, write the log, print OK. A stop leaves the
// effects of the steps before it in place, so a failed commit still costs an address and a failed
// log still leaves the new block in flash.
TEST_P(Lifecycle, LeavesFlashAddressFileAndLogAsTheStepAllows) {
    const Stop& s = GetParam();
    // Block and faults are set in the parent's machine; the child gets them as its copy at the
    // fork.
    SetBlock(OldBlock());
    Flash().faults = s.faults;
    if (s.macFile) WriteFile("tvnmac", s.rangeUsedUp ? MAC_FILE_USED : MAC_FILE);
    if (s.logFile) WriteFile("tvnlog.log", "");

    const Outcome o = Run(RunSerialNumber, s.input);
    // Run copies back only the flash contents and the protocol faults, so the injected fault is
    // still set in the parent until it is cleared here.
    Flash().faults = {};
    // Only the end is compared, because lower layers may print lines of their own first when a
    // step fails.
    EXPECT_TRUE(o.out.ends_with(s.out)) << o.out;
    EXPECT_EQ(o.status, s.status);
    EXPECT_EQ(o.result, s.result);
    Bytes block;
    switch (s.block) {
    case BlockAfter::Old: block = OldBlock(); break;
    case BlockAfter::Default: block = DefaultBlock(0x4100); break;
    case BlockAfter::New: block = NewBlock(); break;
    case BlockAfter::NewWithDeadByte24:
        block = NewBlock();
        // The checksum is not fixed again: the flash received the one computed for 'A' at 0x24,
        // while that byte stayed erased.
        block[0x24] = 0xFF;
        break;
    }
    EXPECT_EQ(Hex(Block()), Hex(block));
    if (s.macFile)
        EXPECT_EQ(ReadFile("tvnmac"), s.addressConsumed || s.rangeUsedUp ? MAC_FILE_USED : MAC_FILE);
    else
        EXPECT_FALSE(Exists("tvnmac"));
    switch (s.log) {
    case LogAfter::Empty: EXPECT_EQ(ReadText("tvnlog.log"), ""); break;
    case LogAfter::LimitRecord: EXPECT_EQ(ReadText("tvnlog.log"), LIMIT_RECORD); break;
    case LogAfter::SuccessRecord: EXPECT_EQ(ReadText("tvnlog.log"), SUCCESS_RECORD); break;
    case LogAfter::NotCreated: EXPECT_FALSE(Exists("tvnlog.log")); break;
    }
}

const std::string YES = "ABCDEFGHIJKLMNOP\ny\n";

INSTANTIATE_TEST_SUITE_P(
    Steps, Lifecycle,
    ::testing::Values(
        // The erase of the reset never ends: the old block stays, nothing is asked.
        Stop{.name = "ResetFails", .input = YES, .faults = AlwaysBusy(), .out = "Failed to erase!!\n", .status = -1,
             .result = 0, .block = BlockAfter::Old, .addressConsumed = false, .log = LogAfter::Empty},
        Stop{.name = "NoInput", .input = "", .out = std::string(PROMPT) + "Error: Invalid length of serial# [0]!!\n",
             .status = -1, .result = 0, .block = BlockAfter::Default, .addressConsumed = false,
             .log = LogAfter::Empty},
        Stop{.name = "WrongLength", .input = "ABCDEFGHIJKLMNO\ny\n",
             .out = std::string(PROMPT) + "Error: Invalid length of serial# [15]!!\n", .status = -1, .result = 0,
             .block = BlockAfter::Default, .addressConsumed = false, .log = LogAfter::Empty},
        Stop{.name = "AnswerNo", .input = "ABCDEFGHIJKLMNOP\nn\n", .out = std::string(PROMPT) + QUESTION,
             .status = -1, .result = 0, .block = BlockAfter::Default, .addressConsumed = false,
             .log = LogAfter::Empty},
        Stop{.name = "AddressFileMissing", .input = YES, .macFile = false,
             .out = std::string(PROMPT) + QUESTION + "Error: Failed to open tvnmac file.\n", .status = 1,
             .result = -1, .block = BlockAfter::Default, .addressConsumed = false, .log = LogAfter::Empty},
        Stop{.name = "RangeUsedUp", .input = YES, .rangeUsedUp = true,
             .out = std::string(PROMPT) + QUESTION + "Error: MAC address exceeds the Limit\n", .status = 1,
             .result = -1, .block = BlockAfter::Default, .addressConsumed = false, .log = LogAfter::LimitRecord},
        Stop{.name = "CommitFails", .input = YES, .faults = ProgramDeadAt(0x3FF24),
             .out = std::string(PROMPT) + QUESTION + MAC_LINE + "\nFailed to verify at 0x3FF24, expected[41] value[FF]",
             .status = -1, .result = 0, .block = BlockAfter::NewWithDeadByte24, .addressConsumed = true,
             .log = LogAfter::Empty},
        Stop{.name = "LogMissing", .input = YES, .logFile = false,
             .out = std::string(PROMPT) + QUESTION + "Error: Failed to open log file.\n", .status = 1,
             .result = -1, .block = BlockAfter::Default, .addressConsumed = false, .log = LogAfter::NotCreated},
        Stop{.name = "Success", .input = YES, .out = std::string(PROMPT) + QUESTION + MAC_LINE + "OK\n",
             .status = -1, .result = 1, .block = BlockAfter::New, .addressConsumed = true,
             .log = LogAfter::SuccessRecord}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the whole output, where Lifecycle checks only its end, so an extra line from a lower
// layer would fail here.
TEST_F(ConfigTest, SuccessPrintsTheWholeDialogueAndNothingElse) {
    WriteFile("tvnmac", MAC_FILE);
    WriteFile("tvnlog.log", "");
    const Outcome o = Run(RunSerialNumber, YES);
    EXPECT_EQ(o.out, std::string(PROMPT) + QUESTION + MAC_LINE + "OK\n");
    const Bytes b = Block();
    EXPECT_EQ(std::string(b.begin() + 0x24, b.begin() + 0x34), "ABCDEFGHIJKLMNOP");
    // The serial number fills its sixteen places without a terminating zero; the byte behind it
    // keeps the default 0xFF.
    EXPECT_EQ(b[0x34], 0xFF);
    for (unsigned k = 0; k < 8; ++k)
        EXPECT_EQ(Hex(Bytes(b.begin() + 0x38 + 8 * k, b.begin() + 0x40 + 8 * k)), "51 23 45 60 00 02 B0 00 ");
    EXPECT_EQ(Sum(b), 0u);
}

// The serial number's length is judged without its line end.
struct SerialLine {
    const char* name;
    std::string line;
    // An accepted number is recognised by the question that follows it, a refused one by the
    // length in the message.
    int error;  // the length printed, or 16 when the number is taken
};

class SerialLength : public ConfigTest, public ::testing::WithParamInterface<SerialLine> {};

TEST_P(SerialLength, IsJudgedWithoutTheLineEnd) {
    SetBlock(OldBlock());
    const Outcome o = Run(RunSerialNumber, GetParam().line);  // no answer follows: end of input is no
    // The result is 0 even for an accepted number, since the missing answer stops the run. No
    // address is needed, so the test creates no tvnmac file.
    EXPECT_EQ(o.result, 0);
    const int error = GetParam().error;
    EXPECT_EQ(o.out, std::string(PROMPT) + (error == 16 ? std::string(QUESTION)
                                                        : "Error: Invalid length of serial# [" +
                                                              std::to_string(error) + "]!!\n"));
    // The reset comes before the dialogue, so the default block is in place whether the number was
    // taken or refused.
    EXPECT_EQ(Hex(Block()), Hex(DefaultBlock(0x4100)));
}

// The read takes at most 127 characters: of 200 letters 127 are counted, while 126 letters and
// their line end just fit and count as 126. A lone CR is an ordinary character, so fifteen
// letters, CR and P make 17. "FirstByteZero" needs the explicit length 17 because the text starts
// with a zero byte; it is reported as -1, unlike the empty line's 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerialLength,
    ::testing::Values(SerialLine{"Sixteen", "ABCDEFGHIJKLMNOP\n", 16},
                      SerialLine{"SixteenAtEndOfInput", "ABCDEFGHIJKLMNOP", 16},
                      SerialLine{"SixteenCrLf", "ABCDEFGHIJKLMNOP\r\n", 16},
                      SerialLine{"Fifteen", "ABCDEFGHIJKLMNO\n", 15},
                      SerialLine{"Seventeen", "ABCDEFGHIJKLMNOPQ\n", 17},
                      SerialLine{"SeventeenAtEndOfInput", "ABCDEFGHIJKLMNOPQ", 17},
                      SerialLine{"SeventeenCrLf", "ABCDEFGHIJKLMNOPQ\r\n", 17},
                      SerialLine{"EmptyLine", "\n", 0},
                      SerialLine{"EmptyCrLf", "\r\n", 0},
                      SerialLine{"FirstByteZero", std::string("\0BCDEFGHIJKLMNOP\n", 17), -1},
                      SerialLine{"LongerThanTheRead", std::string(200, 'A') + "\n", 127},
                      // Read by the DOS text rule: Ctrl-Z ends the input, CR LF is one line end.
                      SerialLine{"FifteenThenCtrlZ", "ABCDEFGHIJKLMNO\x1A", 15},
                      SerialLine{"FifteenCrCrLf", "ABCDEFGHIJKLMNO\r\r\n", 15},
                      SerialLine{"FifteenCrThenSixteenth", "ABCDEFGHIJKLMNO\rP\n", 17},
                      SerialLine{"ReadToTheLastPlaceWithCrLf", std::string(126, 'A') + "\r\n", 126}),
    [](const auto& info) { return std::string(info.param.name); });

// Any sixteen characters are taken as typed, blanks and lower case included.
TEST_F(ConfigTest, SerialNumberIsTakenAsTyped) {
    WriteFile("tvnmac", MAC_FILE);
    WriteFile("tvnlog.log", "");
    // Both lines count their characters without the line end, so the CR of the first is not taken
    // as a seventeenth character.
    const Outcome o = Run(RunSerialNumber, "ab cd ef gh ij k\r\ny\n");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(Hex(Block()), Hex(NewBlock("ab cd ef gh ij k")));
    EXPECT_EQ(ReadText("tvnlog.log"), "2011051702143045012_ab cd ef gh ij k (12-34-56-00-00-2B)_58\r\r\n");
}

TEST_F(ConfigTest, TwoRunsGiveTwoAddresses) {
    // The limit is 0xFFFFFF here, because MAC_FILE has room for one address only.
    WriteFile("tvnmac", Bytes{0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x00});
    WriteFile("tvnlog.log", "");
    EXPECT_EQ(Run(RunSerialNumber, YES).result, 1);
    const Bytes first = Block();
    // Starts from the flash, address file and log the first run left, so it also shows that the
    // new block replaces a programmed one.
    const Outcome o = Run(RunSerialNumber, "QRSTUVWXYZ012345\ny\n");
    EXPECT_EQ(o.result, 1);
    EXPECT_TRUE(o.out.ends_with("MAC Address = 12-34-56-00-00-2c\nOK\n")) << o.out;
    const Bytes second = Block();
    EXPECT_EQ(Hex(Bytes(first.begin() + 0x38, first.begin() + 0x40)), "51 23 45 60 00 02 B0 00 ");
    // The sequence 0x2B became 0x2C, and the shift by half a byte turns it into 02 C0 in the
    // address.
    EXPECT_EQ(Hex(Bytes(second.begin() + 0x38, second.begin() + 0x40)), "51 23 45 60 00 02 C0 00 ");
    EXPECT_EQ(ReadFile("tvnmac")[5], 0x2C);
    // The second record follows the first, so the log is appended to and not written anew.
    EXPECT_EQ(ReadText("tvnlog.log"), std::string(SUCCESS_RECORD) +
                                          "2011051702143045012_QRSTUVWXYZ012345 (12-34-56-00-00-2C)_58\r\r\n");
}

}  // namespace

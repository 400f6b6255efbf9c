// /mv: the three names at their field widths, kept fields, end of input, and
// everything else of the block kept.
#include "config/config_ops.h"
#include "tests/config/config_fixture.h"

namespace {

// The three prompts and the question end without a line break, and the typed input is not echoed,
// so the expected outputs below run them together on one line.
const char* const P1 = "New Vendor-Name(short): ";
const char* const P2 = "New Vendor-Name(long): ";
const char* const P3 = "New Device-Name: ";
const char* const Q = "Are you sure to update [y|n]? ";

// A programmed block: default names, a serial number and SAS addresses.
Bytes StartBlock() {
    // The serial number takes 16 bytes from 0x24 and the addresses 64 bytes from 0x38, with the
    // values 0x50 to 0x8F. All of them differ, so a byte that is moved or overwritten shows up in
    // the comparison. The checksum comes last because it has to fit these edits.
    Bytes b = DefaultBlock(0x4100);
    const std::string serial = "SERIAL0123456789";
    std::copy(serial.begin(), serial.end(), b.begin() + 0x24);
    for (unsigned i = 0; i < 64; ++i) b[0x38 + i] = uint8_t(0x50 + i);
    FixChecksum(b);
    return b;
}

uint8_t RunVendorNames() { return UpdateVendorNames(); }

struct FieldBytes {
    unsigned offset;
    // A std::string rather than a C string, because padded fields contain zero bytes.
    std::string bytes;
};

struct NamesCase {
    const char* name;
    std::string input;
    std::string out;
    int result;
    std::vector<FieldBytes> fields;  // what the committed block holds there; none when the flash stays unchanged
};

class Names : public ConfigTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(Names, ReplaceKeepOrRefuseEachField) {
    const NamesCase& c = GetParam();
    SetBlock(StartBlock());
    const Outcome o = Run(RunVendorNames, c.input);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.result, c.result);
    // The expected block is rebuilt from the start block and only the listed fields are patched.
    // Comparing all of it therefore also shows that nothing outside those fields changed; a
    // refused case lists no fields and expects the start block itself.
    Bytes expected = StartBlock();
    for (const FieldBytes& f : c.fields) std::copy(f.bytes.begin(), f.bytes.end(), expected.begin() + f.offset);
    FixChecksum(expected);
    EXPECT_EQ(Hex(Block()), Hex(expected));
}

const std::string ASKED_ALL = std::string(P1) + P2 + P3 + Q;
const std::string OK = ASKED_ALL + "OK\n";
// The longest long name that is accepted and the shortest that is refused. The field starts at
// 0xB9, and 0xB9 + 29 = 0xD6 is where the device name begins, so a 30th character would run into
// it.
const std::string A29(29, 'L'), A30(30, 'L');

std::string Zeros(size_t n) { return std::string(n, '\0'); }

// Each input is four lines: short name, long name, device name, answer. An empty line keeps its
// field, while a shorter name is zero-filled to the full width, as in "ABC" plus seven zeros for
// the ten-byte device name. A refused length ends the dialog at once, so later prompts are missing
// from the output. FirstByteZero passes its length of 5 explicitly, since the string would
// otherwise end at the leading zero.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Names,
    ::testing::Values(
        NamesCase{"ShortNine", "ABCDEFGHI\n\n\ny\n", OK, 1, {{0xB0, "ABCDEFGHI"}}},
        NamesCase{"ShortTen", "ABCDEFGHIJ\n\n\ny\n",
                  std::string(P1) + "Error: Invalid length of Vendor-Name(short) [10]!!\n", 0, {}},
        NamesCase{"LongTwentyNine", "\n" + A29 + "\n\ny\n", OK, 1, {{0xB9, A29}}},
        NamesCase{"LongThirty", "\n" + A30 + "\n\ny\n",
                  std::string(P1) + P2 + "Error: Invalid length of Vendor-Name(long) [30]!!\n", 0, {}},
        NamesCase{"DeviceTen", "\n\n0123456789\ny\n", OK, 1, {{0xD6, "0123456789"}}},
        NamesCase{"DeviceEleven", "\n\n0123456789A\ny\n",
                  std::string(P1) + P2 + P3 + "Error: Invalid length of Device-Name [11]!!\n", 0, {}},
        NamesCase{"DeviceThree", "\n\nABC\ny\n", OK, 1, {{0xD6, "ABC" + Zeros(7)}}},
        NamesCase{"CrLfLines", "Acme\r\nAcme Corp\r\nX 1\r\ny\r\n", OK, 1,
                  {{0xB0, "Acme" + Zeros(5)}, {0xB9, "Acme Corp" + Zeros(20)}, {0xD6, "X 1" + Zeros(7)}}},
        NamesCase{"AllKept", "\n\n\ny\n", OK, 1, {}},
        NamesCase{"EndOfInputAtFirstPrompt", "", ASKED_ALL, 0, {}},
        NamesCase{"AnswerNo", "Acme\n\n\nn\n", ASKED_ALL, 0, {}},
        NamesCase{"FirstByteZero", std::string("\0cme\n", 5),
                  std::string(P1) + "Error: Invalid length of Vendor-Name(short) [-1]!!\n", 0, {}},
        NamesCase{"LongerThanTheRead", std::string(200, 'V') + "\n",
                  std::string(P1) + "Error: Invalid length of Vendor-Name(short) [127]!!\n", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, KeptNamesStillCorrectTheChecksum) {
    Bytes start = StartBlock();
    // Damages the last byte after StartBlock has made the checksum fit, so a run that keeps all
    // three names still has something to correct.
    start[0xFF] ^= 0x55;
    SetBlock(start);
    const Outcome o = Run(RunVendorNames, "\n\n\ny\n");
    EXPECT_EQ(o.out, OK);
    Bytes expected = start;
    FixChecksum(expected);
    EXPECT_EQ(Hex(Block()), Hex(expected));
}

TEST_F(ConfigTest, AnErasedBlockIsChangedWithoutASignature) {
    // No SetBlock here: the block is still in its erased state, all 0xFF. The names that are kept
    // stay 0xFF and are not zero-filled.
    const Outcome o = Run(RunVendorNames, "Acme\n\n\ny\n");
    EXPECT_EQ(o.result, 1);
    Bytes expected(256, 0xFF);
    std::memcpy(expected.data() + 0xB0, "Acme\0\0\0\0\0", 9);
    FixChecksum(expected);
    EXPECT_EQ(Hex(Block()), Hex(expected));
}

}  // namespace

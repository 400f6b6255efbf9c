// Console helpers: hex dump layout, progress line, yes/no answers, trace channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console/console.h"
#include "machine/machine.h"
#include "tests/app/front_fixture.h"

namespace {

template <class F>
std::string Captured(F&& f) {
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

const std::string DUMP_HEADER =
    "      00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ASCII\n"
    "      -----------------------------------------------------------------\n";

TEST(HexDumpTest, FullDumpLabelsRowsByNumber) {
    uint8_t data[256];
    for (unsigned i = 0; i < 256; ++i) data[i] = uint8_t(i);
    const std::string out = Captured([&] { HexDump(data, 256); });
    ASSERT_EQ(out.substr(0, DUMP_HEADER.size()), DUMP_HEADER);
    std::string expected = DUMP_HEADER;
    for (unsigned row = 0; row < 16; ++row) {
        char label[8];
        std::snprintf(label, sizeof label, " %03X  ", row);
        expected += label;
        for (unsigned col = 0; col < 16; ++col) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", row * 16 + col);
            expected += hex;
            if (col == 7 || col == 15) expected += " ";
        }
        for (unsigned col = 0; col < 16; ++col) {
            const unsigned b = row * 16 + col;
            expected += (b >= 0x21 && b <= 0x7E) ? char(b) : '.';
        }
        expected += "\n";
    }
    EXPECT_EQ(out, expected);
    // Row 4 holds 0x40..0x4F: 0x41 is 'A'; row 1 holds 0x10..0x1F, all dots.
    EXPECT_NE(out.find(" 004  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO\n"),
              std::string::npos);
    EXPECT_NE(out.find("1F  ................\n"), std::string::npos);
}

TEST(HexDumpTest, ShortLastRowEndsAfterItsHexBytes) {
    uint8_t data[20] = {0x00, 0x14, 0x15, 0x20, 0x21, 0x7E, 0x7F, 0x80, 0xFF, 0x41};
    const std::string out = Captured([&] { HexDump(data, 20); });
    EXPECT_EQ(out, DUMP_HEADER +
                       " 000  00 14 15 20 21 7E 7F 80  FF 41 00 00 00 00 00 00  ....!~...A......\n"
                       " 001  00 00 00 00 ");
}

class ProgressTest : public FrontTest {};

// Not a terminal here: only the system's own text appears, one percentage after another.
TEST_F(ProgressTest, HidesCursorShowsPercentagesRestoresShape) {
    ProgressLine line;
    const uint16_t before = MachVideoGetCursorShape();
    const std::string out = Captured([&] {
        ProgressBegin(&line);
        EXPECT_EQ(MachVideoGetCursorShape(), CURSOR_HIDDEN);
        for (double p : {0.390625, 50.0, 99.609375, 100.0}) ProgressShow(&line, p);
        ProgressEnd(&line);
    });
    EXPECT_EQ(out, "  0 % 50 %100 %100 %");
    EXPECT_EQ(line.savedShape, before);
    EXPECT_EQ(MachVideoGetCursorShape(), before);
}

TEST(CursorTest, SetCursorShapeReturnsThePreviousShape) {
    const uint16_t original = MachVideoGetCursorShape();
    EXPECT_EQ(SetCursorShape(0x0E0F), original);
    EXPECT_EQ(SetCursorShape(original), 0x0E0F);
}

// Feeds standard input from a pipe holding the given text.
void FeedStdin(const std::string& text) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    close(fds[1]);
    ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
    close(fds[0]);
    std::clearerr(stdin);
}

TEST(AskYesNoTest, FirstCharacterDecidesAndEndOfInputIsNo) {
    const std::string longYes = "y" + std::string(126, 'n');  // 127 characters, then the rest
    FeedStdin("y\nYes please\nn\n\n yes\nyes\n" + longYes + "yy\nno");
    const std::vector<uint8_t> expected = {1, 1, 0, 0, 0, 1, 1, 1, 0, 0};
    std::vector<uint8_t> answers;
    for (size_t i = 0; i < expected.size(); ++i) answers.push_back(AskYesNo());
    EXPECT_EQ(answers, expected);
}

TEST(DebugPrintTest, PrintsNothing) {
    EXPECT_EQ(Captured([] { DebugPrint("dwCurrentMAC = %08lX %s\n", 0x12345678ul, "x"); }), "");
}

}  // namespace

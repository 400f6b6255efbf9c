// The operator's line at the firmware console, the shell's words as argv,
// and the day of the week of the clock.
#include <gtest/gtest.h>

#include <string>

#include "machine/uefi/day_of_week.h"
#include "machine/uefi/line_editor.h"
#include "machine/uefi/uefi_arguments.h"
#include "tests/machine/uefi/fake_firmware.h"

namespace {

class LineEditor : public testing::Test {
protected:
    void SetUp() override { firmware.Install(); }
    std::string Edit(size_t size = 128, bool outputRedirected = false) {
        char line[256];
        const size_t n = EditLine(line, size, outputRedirected);
        return std::string(line, n);
    }
    FakeFirmware firmware;
};

TEST_F(LineEditor, EchoesKeepsAndTakesBackCharacters) {
    firmware.Press(0x08);  // nothing to take back: no echo
    firmware.Type("ab");
    firmware.Press(0x08);
    firmware.Type("c");
    firmware.Press(0, 0x01);  // cursor up: a key without a character
    firmware.Press(0x1B);     // Escape
    firmware.Type("\r");
    EXPECT_EQ(Edit(), "ac\r\n");
    EXPECT_EQ(firmware.screen, "ab\b \bc\r\n");
}

TEST_F(LineEditor, FullLineKeepsRoomForItsEnd) {
    firmware.Type(std::string(10, 'y') + "\r");
    EXPECT_EQ(Edit(8), "yyyyyy\r\n");
    EXPECT_EQ(firmware.screen, "yyyyyy\r\n");
}

TEST_F(LineEditor, WithOutputRedirectedTheEchoGoesToTheConsolesErrorOutput) {
    firmware.Type("ab\r");
    EXPECT_EQ(Edit(128, true), "ab\r\n");
    EXPECT_EQ(firmware.screen, "");
    EXPECT_EQ(firmware.errors, "ab\r\n");
}

TEST_F(LineEditor, ConsoleWithoutKeysEndsTheInput) {
    firmware.Type("half");
    EXPECT_EQ(Edit(), "");
}

std::vector<std::string> Words(std::vector<std::u16string> shell) {
    std::vector<std::vector<CHAR16>> storage;
    std::vector<const CHAR16*> words;
    for (const std::u16string& w : shell) {
        storage.emplace_back(w.begin(), w.end());
        storage.back().push_back(0);
    }
    for (const auto& s : storage) words.push_back(s.data());
    char** argv;
    const int argc = ConvertArguments(words.data(), words.size(), &argv);
    EXPECT_EQ(argv[argc], nullptr);
    return std::vector<std::string>(argv, argv + argc);
}

TEST(ShellWords, BecomeAsciiArgumentsAndANonAsciiWordIsRefused) {
    EXPECT_EQ(Words({u"fs0:\\tools\\TVNPROG.EFI", u"/c", u"0", u"/w", u"fw 4100.bin"}),
              (std::vector<std::string>{"TVNPROG", "/c", "0", "/w", "fw 4100.bin"}));
    EXPECT_EQ(Words({u"TVNPROG.EFI"}), (std::vector<std::string>{"TVNPROG"}));
    EXPECT_EQ(Words({u"TVNPROG.EFI", u"/l", u"/w", u"f\u00fcr.bin"}), (std::vector<std::string>{"TVNPROG", ""}));
    EXPECT_EQ(Words({u"TVNPROG.EFI", std::u16string(3000, u'a')}), (std::vector<std::string>{"TVNPROG", ""}));
}

TEST(Clock, DayOfWeek) {
    EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);
    EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
    EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);
    EXPECT_EQ(DayOfWeek(2024, 3, 1), 5);
    EXPECT_EQ(DayOfWeek(2100, 3, 1), 1);
    EXPECT_EQ(DayOfWeek(2026, 12, 20), 0);
}

}  // namespace

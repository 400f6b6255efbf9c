// Standard input and output of the UEFI runtime: the shell's files when it
// redirected them, the firmware console otherwise.
#include <gtest/gtest.h>

#include <string>

#include "machine/uefi/uefi_console.h"
#include "tests/machine/uefi/fake_firmware.h"
#include "tests/machine/uefi/fake_shell.h"

namespace {

class ConsoleRedirection : public testing::Test {
protected:
    void Start() {
        firmware.Install();
        shell.Install(&input, &output);
        SetUpConsole();
    }
    std::string ReadAll() {
        std::string text;
        char piece[7];  // small pieces: blocks and lines continue across calls
        for (long n; text.size() < 10000 && (n = ConsoleRead(piece, sizeof piece)) > 0;) text.append(piece, size_t(n));
        return text;
    }
    FakeFirmware firmware;
    FakeShell shell;
    FakeShellFile input, output;
};

TEST_F(ConsoleRedirection, OutputToARedirectedFileIsUcs2AndLeavesConOutAlone) {
    Start();
    const std::string text = std::string(100, 'x') + "\xE9\r\n";  // longer than one piece of the conversion
    EXPECT_EQ(ConsoleWrite(text.data(), text.size()), long(text.size()));
    EXPECT_EQ(output.bytes, Ucs2Bytes(std::u16string(100, u'x') + u"\u00e9\r\n"));
    EXPECT_EQ(firmware.screen, "");
}

TEST_F(ConsoleRedirection, OutputWithoutRedirectionGoesToConOut) {
    output.isFile = false;
    Start();
    ConsoleWrite("A\r\n", 3);
    EXPECT_EQ(firmware.screen, "A\r\n");
    EXPECT_TRUE(output.bytes.empty());
}

TEST_F(ConsoleRedirection, Ucs2InputLosesItsByteOrderMarkOnlyAndKeepsLatin1) {
    input.bytes = Ucs2Bytes(u"\ufeffyes\r\n" + std::u16string(300, u'n') + u"\u00e9\u00ff\u20ac\ufeff");
    Start();
    EXPECT_EQ(ReadAll(), "yes\r\n" + std::string(300, 'n') + "\xE9\xFF??");
}

TEST_F(ConsoleRedirection, AnEmptyAsciiFileEndsTheInput) {
    input.asciiLayer = true;
    Start();
    EXPECT_EQ(ReadAll(), "");
}

TEST_F(ConsoleRedirection, AsciiInputKeepsBytesAboveSeventyFHex) {
    input.asciiLayer = true;
    input.bytes = {'a', 0xE9, 0x80, '\r', '\n'};
    Start();
    EXPECT_EQ(ReadAll(), "a\xE9\x80\r\n");
}

// `< NUL`: the shell's device has no position, and ConIn is the shell's
// stand-in that never gives a key; the input ends instead of waiting for one.
TEST_F(ConsoleRedirection, InputFromADeviceEndsAtOnce) {
    input.isFile = false;
    firmware.consoleInput = false;
    Start();
    EXPECT_EQ(ReadAll(), "");
    EXPECT_EQ(firmware.screen, "");
}

TEST_F(ConsoleRedirection, ATypedLineHoldsOneHundredTwentySevenCharacters) {
    input.isFile = false;
    Start();
    firmware.Type(std::string(130, 'k') + "\r");
    EXPECT_EQ(ReadAll(), std::string(127, 'k') + "\r\n");
}

TEST_F(ConsoleRedirection, AsciiInputKeepsTheCharacterTheShellLeavesOutOfItsFirstCount) {
    for (size_t length : {1, 5, 127, 128, 129, 300}) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += char('a' + i % 26);
        input = FakeShellFile{};
        input.asciiLayer = true;
        input.bytes.assign(text.begin(), text.end());
        Start();
        EXPECT_EQ(ReadAll(), text) << length << " characters";
    }
}

TEST_F(ConsoleRedirection, InputWithoutRedirectionIsTheEditedConsoleLine) {
    input.isFile = false;
    output.isFile = false;
    Start();
    firmware.Type("7\r");
    EXPECT_EQ(ReadAll(), "7\r\n");
    EXPECT_EQ(firmware.screen, "7\r\n");
}

TEST_F(ConsoleRedirection, TypedLineWithOutputInAFileIsEchoedOnTheConsole) {
    input.isFile = false;
    Start();
    firmware.Type("y\r");
    EXPECT_EQ(ReadAll(), "y\r\n");
    EXPECT_EQ(firmware.errors, "y\r\n");
    EXPECT_TRUE(output.bytes.empty());
}

}  // namespace

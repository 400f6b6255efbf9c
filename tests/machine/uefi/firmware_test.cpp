// The UEFI runtime on a real firmware, in one boot of QEMU with OVMF:
// TVNCHECK.EFI (firmware/runtime_check.cpp) creates, updates, reads and
// examines files in the shell's current folder, reads redirected standard
// input and a line typed at the serial console, and prints the shell's words; the files it leaves are read
// back from the FAT disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/e2e/run_program.h"
#include "tests/machine/uefi/qemu_ovmf.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The script as UCS-2 with a byte order mark, so that it can hold a word that is not ASCII.
void WriteScript(const fs::path& file, const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    WriteText(file, bytes);
}

fs::path BuildDir() {
    const char* value = std::getenv("TVN_BUILD_DIR");
    return value && *value ? value : TVN_UEFI_TEST_BUILD_DIR;
}

TEST(Firmware, RuntimeFilesInputAndWordsUnderTheUefiShell) {
    const fs::path program = BuildDir() / "tests" / "TVNCHECK.EFI";
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not built";
    const fs::path work = fs::temp_directory_path() / ("tvn-uefi-firmware-" + std::to_string(getpid()));
    fs::remove_all(work);
    const fs::path stage = work / "stage";
    fs::create_directories(stage);
    fs::copy_file(program, stage / "TVNCHECK.EFI");
    WriteText(stage / "job" / "sub" / "inner.txt", "hello");
    WriteText(stage / "job" / "old.bin", std::string(100, 'x'));
    WriteText(stage / "job" / "answers.txt", "yes\r\nno more\r\nlast");
    WriteScript(stage / "startup.nsh", u"@echo -off\r\nfs0:\r\ncd \\job\r\n"
                                       u"\\TVNCHECK.EFI files >a files.txt\r\n"
                                       u"\\TVNCHECK.EFI input <a answers.txt >a input.txt\r\n"
                                       u"\\TVNCHECK.EFI input < NUL >a nul.txt\r\n"
                                       u"\\TVNCHECK.EFI input <a NUL >a nul_ascii.txt\r\n"
                                       u"\\TVNCHECK.EFI \"two words\" x >a words.txt\r\n"
                                       u"\\TVNCHECK.EFI f\u00fcr >a refused.txt\r\n"
                                       u"echo %lasterror% >a refused_status.txt\r\n"
                                       u"\\TVNCHECK.EFI keys\r\n"
                                       u"reset -s\r\n");
    // A line typed at the console: two characters, Backspace, one more, Enter.
    const ConsoleKeys keys = {"type a line> ", "ab\bc\r"};
    const QemuBoot boot = BootQemuWithOvmf(stage, work, &keys);
    if (!boot.missing.empty()) GTEST_SKIP() << "not found: " << boot.missing;
    ASSERT_EQ(boot.error, "") << "the boot's files are kept in " << work;
    const fs::path job = work / "back" / "job";

    EXPECT_EQ(CrLfToLf(ReadText(job / "files.txt")),
              "made.bin: closed 0\n"
              "stat made.bin: file, 3000 bytes\n"
              "stat sub: directory, 0 bytes\n"
              "stat sub\\inner.txt: file, 5 bytes\n"
              "stat nothing.bin: none\n"
              "made.bin: end at 3000\n"
              "made.bin: 16 bytes from 0: 00 01 02 03 04 05 06 07 08 09 54 56 4E 0D 0E 0F\n"
              "made.bin: seek before the start -1, at 16\n"
              "sub\\inner.txt: 5 bytes, \"hello\", then 0\n"
              "stat old.bin: file, 2 bytes\n"
              "create over a folder: refused\n"
              "read a missing file: refused\n"
              "update a folder: refused\n"
              "create NUL: opened, wrote 5, flushed 0, closed 0\n"
              "cut.bin: flushed 0, cut 1, closed 0\n"
              "stat cut.bin: file, 6 bytes\n"
              "replace old.bin: written 1, replaced 0\n"
              "stat old.$$$: none\n"
              "stat old.bin: file, 3 bytes\n"
              "replace two.bin: written 1, replaced 0\n"
              "replace sub: written 1, replaced 1\n"
              "stat three.$$$: file, 1 bytes\n"
              "stat sub\\inner.txt: file, 5 bytes\n"
              "remove three.$$$ 0, again 1\n");
    std::string made;
    for (int i = 0; i < 3000; ++i) made += char((i / 1000) * 1000 + i % 1000);
    made.replace(10, 3, "TVN");
    EXPECT_EQ(ReadText(job / "made.bin"), made);
    EXPECT_EQ(ReadText(job / "old.bin"), "new");
    EXPECT_EQ(ReadText(job / "two.bin"), "two");
    EXPECT_EQ(ReadText(job / "cut.bin"), "0123AB");
    EXPECT_EQ(CrLfToLf(ReadText(job / "input.txt")),
              "line \"yes<CR>\"\nline \"no more<CR>\"\nline \"last\" without its end\nend of input\n");
    // Input from a device ends at once (the program would wait for ever on the console).
    EXPECT_EQ(CrLfToLf(ReadText(job / "nul.txt")), "end of input\n");
    EXPECT_EQ(CrLfToLf(ReadText(job / "nul_ascii.txt")), "end of input\n");
    EXPECT_EQ(CrLfToLf(ReadText(job / "words.txt")), "words: [two words] [x]\n");
    EXPECT_EQ(CrLfToLf(ReadText(job / "refused.txt")), "words: []\n");
    EXPECT_EQ(ReadText(job / "refused_status.txt"), "0x1\r\n");
    const std::string console = ReadText(work / "serial.txt");
    EXPECT_NE(console.find("type a line> ab\b \bc\r\n"), std::string::npos) << "echo of the typed line";
    EXPECT_NE(console.find("line \"ac<CR>\"\r\nend of input"), std::string::npos) << "the line the program read";
    if (!HasFailure()) fs::remove_all(work);
}

}  // namespace

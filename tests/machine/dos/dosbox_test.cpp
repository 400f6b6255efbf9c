// TVNPROG.COM under DOSBox, a DOS that no one here wrote: the banner, both help
// texts, parse errors and runs without an operation give the bytes (CR LF read
// as LF) and the exit status of the host build; DOSBox has no PCI BIOS, so an
// operation finds no adapter. Those runs share one DOSBox session; a second one
// starts the program in memory blocks smaller than 64 KiB.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/machine/dos/dos_test_paths.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    std::string output;
    int status = -1;
};

struct DosCase {
    std::string commandLine;
    bool findsNoAdapter;  // an operation: DOS prints the banner and "  Adapter not found\n"
};

const std::vector<DosCase> CASES = {
    {"", false},           {"/?", false},       {"/helpex", false},    {"-???", false},
    {"/HelpEx", false},    {"fw.bin", false},   {"/z", false},         {"/c", false},
    {"/c 1", false},       {"-CTLR 2", false},  {"/c \"1\"", false},   {"  /c\t1  ", false},
    {"/l", true},          {"/c 2 /w fw.bin", true},
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WithLineFeeds(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

ProgramRun RunHost(const fs::path& program, const fs::path& directory, const std::string& commandLine) {
    // No globbing: "-???" is an option word, not a pattern.
    const std::string command = "set -f; cd '" + directory.string() + "' && '" + program.string() + "' " + commandLine;
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// One batch file for all cases: OUTn.TXT holds the output of case n and STn.TXT
// its ERRORLEVEL (0, 1, or 2 for anything above 1).
std::string BatchFile() {
    std::string bat = "@ECHO OFF\r\n";
    for (size_t i = 0; i < CASES.size(); ++i) {
        const std::string n = std::to_string(i);
        bat += "TVNPROG.COM " + CASES[i].commandLine + " > OUT" + n + ".TXT\r\n";
        bat += "IF ERRORLEVEL 2 GOTO H" + n + "\r\nIF ERRORLEVEL 1 GOTO O" + n + "\r\n";
        bat += "ECHO 0 > ST" + n + ".TXT\r\nGOTO N" + n + "\r\n";
        bat += ":O" + n + "\r\nECHO 1 > ST" + n + ".TXT\r\nGOTO N" + n + "\r\n";
        bat += ":H" + n + "\r\nECHO 2 > ST" + n + ".TXT\r\n";
        bat += ":N" + n + "\r\n";
    }
    return bat + "EXIT\r\n";
}

// A fresh directory of its own under /tmp, removed at the end.
struct WorkDir {
    fs::path path;
    WorkDir() {
        char pattern[] = "/tmp/tvn_dosbox.XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~WorkDir() {
        if (!path.empty()) fs::remove_all(path);
    }
};

// The batch file's output files of case n, read back after DOSBox has ended.
ProgramRun DosRun(const fs::path& dir, size_t n) {
    ProgramRun run;
    run.output = ReadFile(dir / ("OUT" + std::to_string(n) + ".TXT"));
    const std::string status = ReadFile(dir / ("ST" + std::to_string(n) + ".TXT"));
    if (!status.empty()) run.status = status[0] - '0';
    return run;
}

// Runs RUN.BAT of drive C (the folder dos of the work directory) in DOSBox.
// HOME keeps DOSBox's configuration file in the work directory; the batch
// file ends DOSBox, and the time limit ends a DOSBox that hangs.
void RunDosBox(const fs::path& work) {
    const std::string command = "cd '" + work.string() + "' && HOME='" + work.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 120 dosbox -c 'mount c \"" +
                                (work / "dos").string() + "\"' -c c: -c RUN.BAT < /dev/null > dosbox.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "dosbox did not finish the batch:\n" << ReadFile(work / "dosbox.log");
}

// A work directory with drive C (dos/, holding TVNPROG.COM) and a directory
// for the host build's runs (host/); skipped where DOSBox is not installed.
class DosBox : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v dosbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "dosbox is not installed";
        ASSERT_TRUE(fs::exists(com)) << com;
        ASSERT_TRUE(fs::exists(host)) << host;
        ASSERT_FALSE(work.path.empty());
        fs::create_directory(dos);
        fs::create_directory(work.path / "host");
        fs::copy_file(com, dos / "TVNPROG.COM");
    }
    const fs::path com = BuildDir() / "TVNPROG.COM";
    const fs::path host = BuildDir() / "tvnprog";
    const WorkDir work;
    const fs::path dos = work.path / "dos";
};

TEST_F(DosBox, RunsMatchTheHostBuild) {
    std::ofstream(dos / "RUN.BAT", std::ios::binary) << BatchFile();
    RunDosBox(work.path);
    if (HasFatalFailure()) return;

    for (size_t n = 0; n < CASES.size(); ++n) {
        const DosCase& c = CASES[n];
        SCOPED_TRACE("tvnprog " + c.commandLine);
        const ProgramRun run = DosRun(dos, n);
        ProgramRun expected;
        if (c.findsNoAdapter) {
            // The banner, then the failed selection.
            expected.output = RunHost(host, work.path / "host", "/c 1").output + "  Adapter not found\n";
            expected.status = 1;
        } else {
            expected = RunHost(host, work.path / "host", c.commandLine);
        }
        EXPECT_NE(run.output.find("\r\n"), std::string::npos) << "standard output is a text stream";
        EXPECT_EQ(WithLineFeeds(run.output), expected.output);
        EXPECT_EQ(run.status, expected.status);
    }
}

// TVNPROG.COM started by SMALLRUN.COM (small_block_run.S) in a block of a
// given size under DOSBox, which leaves SP at FFFEh whatever the size. A block
// that holds the file but not its zero-filled data and stack ends the run
// with "Not enough memory"; a block that holds it all but less than 64 KiB
// runs it. Either way DOS's free memory is the same after the run as before,
// and the memory chain is whole.
TEST_F(DosBox, SmallMemoryBlockIsRefusedOrRunWithinItsBounds) {
    const fs::path smallRun = BuildDir() / "tests" / "machine" / "dos" / "SMALLRUN.COM";
    ASSERT_TRUE(fs::exists(smallRun)) << smallRun;
    fs::copy_file(smallRun, dos / "SMALLRUN.COM");
    // The PSP and the file, and 1 KiB for DOS's copy of the environment: far
    // less than the zero-filled data and the stack of at least 8 KiB need.
    const uintmax_t fileParagraphs = (0x100 + fs::file_size(com) + 15) / 16 + 0x40;
    char small[8];
    std::snprintf(small, sizeof small, "%jX", fileParagraphs);
    std::ofstream(dos / "RUN.BAT", std::ios::binary)
        << "@ECHO OFF\r\nSMALLRUN.COM " << small << " /c 1 > SMALL.TXT\r\nSMALLRUN.COM FFF /c 1 > FITS.TXT\r\nEXIT\r\n";
    RunDosBox(work.path);
    if (HasFatalFailure()) return;

    const std::regex report("status ([0-9A-F]{2})\r\nfree ([0-9A-F]{4}) ([0-9A-F]{4})\r\n$");
    const std::string banner = RunHost(host, work.path / "host", "/c 1").output;
    for (const auto& [file, output, status] :
         {std::tuple<std::string, std::string, std::string>{"SMALL.TXT", "Not enough memory\n", "01"},
          {"FITS.TXT", banner, "00"}}) {
        SCOPED_TRACE(file);
        const std::string text = ReadFile(dos / file);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, report)) << text;
        EXPECT_EQ(WithLineFeeds(found.prefix().str()), output);
        EXPECT_EQ(found[1].str(), status);
        EXPECT_NE(found[2].str(), "FFFF") << "the chain was broken before the run";
        EXPECT_EQ(found[3].str(), found[2].str()) << "free paragraphs after the run (FFFF: the chain is broken)";
    }
}

}  // namespace

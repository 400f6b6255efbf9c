// TVNPROG.COM under DOSBox, a DOS that no one here wrote: the banner, both help
// texts, parse errors and runs without an operation give the bytes (CR LF read
// as LF) and the exit status of the host build; DOSBox has no PCI BIOS, so an
// operation finds no adapter. All runs share one DOSBox session.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

class DosBox : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() {
        const char* build = std::getenv("TVN_BUILD_DIR");
        const fs::path buildDir = build ? build : ".";
        const fs::path com = buildDir / "TVNPROG.COM";
        s_host = buildDir / "tvnprog";
        if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
            s_skip = "dosbox is not installed";
            return;
        }
        if (!fs::exists(com) || !fs::exists(s_host)) {
            s_skip = "TVNPROG.COM or the host tvnprog is not built";
            return;
        }
        char pattern[] = "/tmp/tvn_dosbox.XXXXXX";
        s_work = mkdtemp(pattern);
        fs::create_directory(s_work / "dos");
        fs::create_directory(s_work / "host");
        fs::copy_file(com, s_work / "dos" / "TVNPROG.COM");
        std::ofstream(s_work / "dos" / "RUN.BAT", std::ios::binary) << BatchFile();
        const std::string command = "cd '" + s_work.string() + "' && HOME='" + s_work.string() +
                                    "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -c 'mount c \"" +
                                    (s_work / "dos").string() + "\"' -c c: -c RUN.BAT > dosbox.log 2>&1";
        s_dosboxStatus = std::system(command.c_str());
    }

    static void TearDownTestSuite() {
        if (!s_work.empty()) fs::remove_all(s_work);
    }

    void SetUp() override {
        if (!s_skip.empty()) GTEST_SKIP() << s_skip;
        ASSERT_EQ(s_dosboxStatus, 0) << "dosbox did not finish the batch:\n" << ReadFile(s_work / "dosbox.log");
    }

    static ProgramRun DosRun(size_t index) {
        const fs::path dir = s_work / "dos";
        const std::string n = std::to_string(index);
        ProgramRun run;
        run.output = ReadFile(dir / ("OUT" + n + ".TXT"));
        const std::string status = ReadFile(dir / ("ST" + n + ".TXT"));
        if (!status.empty()) run.status = status[0] - '0';
        return run;
    }

    static ProgramRun HostRun(const std::string& commandLine) { return RunHost(s_host, s_work / "host", commandLine); }

    static inline std::string s_skip;
    static inline fs::path s_work;
    static inline fs::path s_host;
    static inline int s_dosboxStatus = -1;
};

TEST_P(DosBox, RunMatchesTheHostBuild) {
    const DosCase& c = CASES[GetParam()];
    SCOPED_TRACE("tvnprog " + c.commandLine);
    const ProgramRun dos = DosRun(GetParam());
    ProgramRun expected;
    if (c.findsNoAdapter) {
        expected.output = HostRun("/c 1").output + "  Adapter not found\n";  // the banner, then the failed selection
        expected.status = 1;
    } else {
        expected = HostRun(c.commandLine);
    }
    EXPECT_NE(dos.output.find("\r\n"), std::string::npos) << "standard output is a text stream";
    EXPECT_EQ(WithLineFeeds(dos.output), expected.output);
    EXPECT_EQ(dos.status, expected.status);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, DosBox, ::testing::Range<size_t>(0, CASES.size()));

}  // namespace

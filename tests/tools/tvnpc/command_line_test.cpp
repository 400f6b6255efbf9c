// build/tvnpc's command line: its own options before PROGRAM, every word
// behind it to the program unchanged, the program's segment, and the lines
// it cannot pass, refused before the bench is touched.
#include <fstream>

#include "tests/e2e/run_program.h"
#include "tests/tools/tvnpc/pc_fixture.h"

namespace {

namespace fs = std::filesystem;

// Writes its command tail (PSP:80h) to standard output and ends with status 0.
const std::vector<uint8_t> kEchoTail = {
    0xB4, 0x40,              // mov ah, 40h
    0xBB, 0x01, 0x00,        // mov bx, 1
    0x8A, 0x0E, 0x80, 0x00,  // mov cl, [0080h]
    0x30, 0xED,              // xor ch, ch
    0xBA, 0x81, 0x00,        // mov dx, 0081h
    0xCD, 0x21,              // int 21h
    0xB8, 0x00, 0x4C,        // mov ax, 4C00h
    0xCD, 0x21,              // int 21h
};
const std::vector<uint8_t> kDivideError = {0x31, 0xC0, 0xF6, 0xF0};  // xor ax, ax; div al

struct LineCase {
    const char* name;
    std::vector<std::string> args;  // behind build/tvnpc; ECHO.COM and DIV.COM are in drive C:
    int status;
    const char* out;
    const char* err;  // standard error behind the new bench's notice
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TvnpcCommandLine : public PcTest, public testing::WithParamInterface<LineCase> {};

TEST_P(TvnpcCommandLine, Runs) {
    const LineCase& c = GetParam();
    std::ofstream(cwd_ / "ECHO.COM", std::ios::binary).write(reinterpret_cast<const char*>(kEchoTail.data()),
                                                             std::streamsize(kEchoTail.size()));
    std::ofstream(cwd_ / "DIV.COM", std::ios::binary).write(reinterpret_cast<const char*>(kDivideError.data()),
                                                            std::streamsize(kDivideError.size()));
    std::vector<std::string> argv = {(BuildDir() / "tvnpc").string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());

    const ProgramRun run = RunProgram(argv, cwd_, "");

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    const std::string notice = "tvnbench: no bench in tvnbench, creating the default bench\n";
    EXPECT_EQ(run.err.rfind(notice, 0) == 0 ? run.err.substr(notice.size()) : run.err, c.err);
    EXPECT_FALSE(fs::exists(cwd_ / "x")) << "the program's --screen is not tvnpc's";
    // A run that never started neither creates nor saves a bench.
    if (c.status == 2) EXPECT_FALSE(fs::exists(cwd_ / "tvnbench"));
}

const std::string kLongWord(126, 'w');

INSTANTIATE_TEST_SUITE_P(
    Lines, TvnpcCommandLine,
    testing::Values(
        LineCase{"HelpLikeWordIsTheProgramsOwn", {"ECHO.COM", "-helpex"}, 0, " -helpex", ""},
        LineCase{"OptionsBehindTheProgramAreItsOwn", {"ECHO.COM", "-l", "--screen", "x", "--"}, 0,
                 " -l --screen x --", ""},
        LineCase{"BlanksAreQuoted", {"ECHO.COM", "/mv", "two words", ""}, 0, " /mv \"two words\" \"\"", ""},
        LineCase{"DoubleDashBeforeTheProgram", {"--", "ECHO.COM", "a"}, 0, " a", ""},
        LineCase{"SegmentOption", {"--segment", "2000", "DIV.COM"}, 3, "",
                 "tvnpc: processor exception 00h at 2000:0102\n"},
        LineCase{"DefaultSegmentIsNoMultipleOf1000h", {"DIV.COM"}, 3, "",
                 "tvnpc: processor exception 00h at 0C3F:0102\n"},
        LineCase{"DoubleQuoteIsRefused", {"ECHO.COM", "/mv", "a\"b"}, 2, "",
                 "tvnpc: the word 'a\"b' holds a double quote, which the program's start-up takes out\n"},
        LineCase{"TailOver126IsRefused", {"ECHO.COM", kLongWord}, 2, "",
                 "tvnpc: the command line is longer than the 126 characters of a DOS command tail\n"},
        LineCase{"SegmentOutOfRange", {"--segment", "9001", "ECHO.COM"}, 2, "",
                 "tvnpc: the program segment 9001h is outside 0080h to 9000h\n"},
        LineCase{"SegmentNotHexadecimal", {"--segment", "0x100", "ECHO.COM"}, 2, "",
                 "tvnpc: --segment 0x100: expected 1 to 4 hexadecimal digits\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace

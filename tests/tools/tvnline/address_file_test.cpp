// tvnline mac init and show against what /m then does with the file.
#include <sys/stat.h>

#include <cstdio>

#include "machine/exclusive_file.h"
#include "tests/tools/tvnline/line_fixture.h"

namespace {

using MacFileTest = LineTest;

// The text /m prints once the range is used up. The tests look for it as a part of the output, so
// whatever /m prints before it does not matter, but the line end must follow it.
const std::string LIMIT_ERROR = "Error: MAC address exceeds the Limit\n";

// Walks a range of three addresses to its end with real runs of /m, so that the file init writes
// is tested by the program that consumes it. Both ends belong to the range.
TEST_F(MacFileTest, InitHandsOutFirstThenEveryAddressUpToLastThenTheLimitError) {
    // The two ends are typed in different letter case on purpose: both spellings must be read as
    // the same prefix 12-34-56.
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-ab-cd-fe", "--last", "12-34-56-AB-CE-00"}).status, 0);
    // The first six bytes hold the address one below --first (FE - 1 = FD), because /m adds one
    // before it hands an address out. The limit begins at the eighth byte and is --last itself.
    EXPECT_EQ(ReadBytes("tvnmac"),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xFD, 0xFF, 0x12, 0x34, 0x56, 0xAB, 0xCE, 0x00, 0}));
    // The second step carries out of the low byte: CD-FF plus one is CE-00. That address is also
    // the limit, so the last round shows the limit is still handed out.
    for (const char* handedOut : {"12-34-56-ab-cd-fe", "12-34-56-ab-cd-ff", "12-34-56-ab-ce-00"}) {
        const ProgramRun run = Market("ABCDEFGHIJKLMNOP");
        EXPECT_TRUE(Contains(run.out, std::string("MAC Address = ") + handedOut + "\nOK\n")) << run.out;
    }
    // A fourth board finds nothing left. /m must fail with status 1 here and not run past the
    // limit.
    const ProgramRun after = Market("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(after.status, 1);
    EXPECT_TRUE(Contains(after.out, LIMIT_ERROR)) << after.out;
}

// A row of the refusal table: the words that follow "mac init tvnmac", and what the error line
// must say about them.
struct Refusal {
    std::vector<std::string> words;
    std::string error;  // part of the line on standard error
};

TEST_F(MacFileTest, InitRefusesRangesNoFileCanHoldAndLeavesAnExistingFileAsItWas) {
    // Three bytes are no address file init would write, so any write by a refused init shows up in
    // the comparison at the end of each round.
    const std::vector<uint8_t> old = {1, 2, 3};
    WriteBytes("tvnmac", old);
    // The first three rows are well-formed addresses in bad ranges: 10 lies above 0F, the third
    // bytes 56 and 57 differ, and one below 00-00-00 would have to borrow from the prefix. Then
    // come five groups instead of six, colons instead of hyphens, a good range refused for the
    // existing file, and a missing --last.
    const Refusal refusals[] = {
        {{"--first", "12-34-56-00-00-10", "--last", "12-34-56-00-00-0F"}, "lies above --last"},
        {{"--first", "12-34-56-00-00-10", "--last", "12-34-57-00-00-20"}, "different prefixes"},
        {{"--first", "12-34-56-00-00-00", "--last", "12-34-56-00-00-20"}, "carry into the prefix"},
        {{"--first", "12-34-56-00-00", "--last", "12-34-56-00-00-20"}, "is not an address"},
        {{"--first", "12:34:56:00:00:01", "--last", "12-34-56-00-00-20"}, "is not an address"},
        {{"--first", "12-34-56-00-00-01", "--last", "12-34-56-00-00-20"}, "exists already"},
        {{"--first", "12-34-56-00-00-01"}, "--last is required"},
    };
    // The old file is there in all rounds, yet the bad ranges get their own messages. An existing
    // file must therefore not hide what is wrong with the words.
    for (const Refusal& refusal : refusals) {
        std::vector<std::string> words = {"mac", "init", "tvnmac"};
        words.insert(words.end(), refusal.words.begin(), refusal.words.end());
        const ProgramRun run = Tvnline(words);
        EXPECT_EQ(run.status, 2) << refusal.error;
        EXPECT_EQ(run.out, "");
        // The first line feed must be the last byte, which is how the test tells one line from
        // several.
        EXPECT_TRUE(run.err.starts_with("tvnline: ") && Contains(run.err, refusal.error) && run.err.ends_with("\n") &&
                    run.err.find('\n') == run.err.size() - 1)
            << run.err;
        EXPECT_EQ(ReadBytes("tvnmac"), old);
    }
    // With --force the same file is replaced. First and last are equal, the smallest range there
    // is, and the 3 old bytes become the full 14.
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-00-01", "--last", "12-34-56-00-00-01", "--force"})
                  .status,
              0);
    EXPECT_EQ(ReadBytes("tvnmac").size(), 14u);
}

// Pads the bytes with 0x77 to one more than size, so LongerThan(70000, ...) gives 70,001 bytes,
// beyond the 65,536 of 64 KiB.
std::vector<uint8_t> LongerThan(size_t size, std::vector<uint8_t> bytes) {
    bytes.resize(size + 1, 0x77);
    return bytes;
}

// What show says the next /m hands out is what /m hands out.
struct ShownFile {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string next;  // as show prints it; "none" for a used-up range
    std::string note;  // part of a note show must print, or ""
};

TEST_F(MacFileTest, ShowAgreesWithTheNextAllocationForEveryKindOfFile) {
    // In the fresh file 2A was handed out last and 2B is the limit, so one address is left. The
    // short file has no limit bytes at all and the next address is still 02. A differing limit
    // prefix or extra bytes earn a note but do not change the next address.
    const ShownFile files[] = {
        {"fresh", {0x12, 0x34, 0x56, 0, 0, 0x2A, 0, 0x12, 0x34, 0x56, 0, 0, 0x2B, 0}, "12-34-56-00-00-2B", ""},
        {"used up", {0x12, 0x34, 0x56, 0, 0, 0x2B, 0, 0x12, 0x34, 0x56, 0, 0, 0x2B, 0}, "none", "range is used up"},
        {"last sequence FFFFFF", {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0}, "none",
         "range is used up"},
        {"short", {0x12, 0x34, 0x56, 0, 0, 0x01}, "12-34-56-00-00-02", "holds 6 of 14 bytes"},
        {"empty", {}, "none", "file is empty"},
        {"differing limit prefix", {0x12, 0x34, 0x56, 0, 0, 0x2A, 0, 0xAA, 0xBB, 0xCC, 0, 0, 0x2B, 0},
         "12-34-56-00-00-2B", "the limit begins with AA-BB-CC"},
        {"longer than 14 bytes", {0x12, 0x34, 0x56, 0, 0, 0x2A, 0, 0x12, 0x34, 0x56, 0, 0, 0x2B, 0, 0x77},
         "12-34-56-00-00-2B", "longer than 14 bytes"},
        {"longer than 64 KiB", LongerThan(70000, {0x12, 0x34, 0x56, 0, 0, 0x2A, 0, 0x12, 0x34, 0x56, 0, 0, 0x2B, 0}),
         "12-34-56-00-00-2B", "longer than 14 bytes"},
    };
    for (const ShownFile& file : files) {
        SCOPED_TRACE(file.name);
        WriteBytes("tvnmac", file.bytes);
        const ProgramRun show = Tvnline({"mac", "show", "tvnmac"});
        // Odd contents, even an empty file, are described with status 0; the notes carry the bad
        // news.
        ASSERT_EQ(show.status, 0) << show.err;
        // The line feeds on both sides pin the label to the start of a line and the value to its
        // end.
        EXPECT_TRUE(Contains(show.out, "\nnext:            " + file.next + "\n")) << show.out;
        if (!file.note.empty()) EXPECT_TRUE(Contains(show.out, file.note)) << show.out;
        // This must come before the run of /m below, which may change the file.
        EXPECT_EQ(ReadBytes("tvnmac"), file.bytes);  // show changes nothing

        const ProgramRun market = Market("ABCDEFGHIJKLMNOP");
        if (file.next == "none") {
            EXPECT_TRUE(Contains(market.out, LIMIT_ERROR)) << market.out;
            EXPECT_TRUE(Contains(Tvnline({"mac", "show", "tvnmac"}).out, "remaining:       0\n"));
        } else {
            std::string lower = file.next;
            // show prints addresses in capitals and /m in small letters. The cast is needed
            // because std::tolower takes no negative values other than EOF.
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(Contains(market.out, "MAC Address = " + lower + "\nOK\n")) << market.out;
        }
    }
}

// From 00-00-01 to 00-01-00 with both ends counted makes 0x100, or 256 addresses.
TEST_F(MacFileTest, ShowCountsTheRemainingAddressesAndRefusesWhatIsNoFile) {
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-00-01", "--last", "12-34-56-00-01-00"}).status, 0);
    // Right after init nothing has been handed out; the address before the range is no address of it.
    EXPECT_EQ(Tvnline({"mac", "show", "tvnmac"}).out,
              "last handed out: none yet\n"
              "next:            12-34-56-00-00-01\n"
              "limit:           12-34-56-00-01-00 (inclusive)\n"
              "remaining:       256\n");
    // The result is left unchecked here, as the next show proves the allocation: the next address
    // moves to 02 and 256 becomes 255.
    Market("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Tvnline({"mac", "show", "tvnmac"}).out,
              "last handed out: 12-34-56-00-00-01\n"
              "next:            12-34-56-00-00-02\n"
              "limit:           12-34-56-00-01-00 (inclusive)\n"
              "remaining:       255\n");

    std::filesystem::create_directory(cwd_ / "dir");
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so show has to
    // refuse it without waiting.
    ASSERT_EQ(mkfifo((cwd_ / "fifo").c_str(), 0644), 0);
    for (const char* name : {"missing", "dir", "fifo"}) {
        const ProgramRun run = Tvnline({"mac", "show", name});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(std::string("tvnline: ") + name + ": ")) << run.err;
    }
}

// Stations that share the file through a hard link, a symbolic link or one
// path all draw from the range --force gave it; the file keeps its mode.
TEST_F(MacFileTest, InitForceRewritesTheFileInPlaceForEveryNameAndKeepsItsMode) {
    namespace fs = std::filesystem;
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-00-01", "--last", "12-34-56-00-00-10"}).status, 0);
    fs::create_directory(cwd_ / "b");
    fs::create_hard_link(cwd_ / "tvnmac", cwd_ / "b" / "tvnmac");
    fs::create_directory(cwd_ / "c");
    // A relative target is resolved from the directory of the link, so this leads from c back to
    // the file in cwd_.
    fs::create_symlink("../tvnmac", cwd_ / "c" / "tvnmac");
    // The first round must succeed. In the second, root may still write the file and other users
    // may not, so both outcomes are accepted there.
    for (const mode_t mode : {mode_t(0640), mode_t(0444)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod((cwd_ / "tvnmac").c_str(), mode), 0);
        // The path goes through the symbolic link. A new file renamed over that name would replace
        // the link and leave the other two names on the old range.
        const ProgramRun run =
            Tvnline({"mac", "init", "c/tvnmac", "--first", "12-34-56-00-01-01", "--last", "12-34-56-00-01-10", "--force"});
        struct stat st {};
        ASSERT_EQ(stat((cwd_ / "tvnmac").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        // The names in cwd_ and b make two links. A symbolic link does not count, and a replaced
        // file would have a count of one.
        EXPECT_EQ(st.st_nlink, 2u);
        if (run.status != 0) {
            // Without the rights of root a read-only file is refused and left as it was.
            EXPECT_EQ(mode, mode_t(0444)) << run.err;
            EXPECT_TRUE(Contains(run.err, "read-only")) << run.err;
            continue;
        }
        EXPECT_TRUE(fs::is_symlink(cwd_ / "c" / "tvnmac"));
        for (const char* name : {"tvnmac", "b/tvnmac", "c/tvnmac"})
            EXPECT_TRUE(Contains(Tvnline({"mac", "show", name}).out, "next:            12-34-56-00-01-01\n")) << name;
    }
    // /m has to write the address it hands out, so the read-only mode of the last round must go
    // first.
    ASSERT_EQ(chmod((cwd_ / "tvnmac").c_str(), 0644), 0);
    WriteBytes("b/tvnlog.log", {});
    const ProgramRun onB = RunProgram({(BuildDir() / "tvnprog").string(), "/m"}, cwd_ / "b", "ABCDEFGHIJKLMNOP\ny\n");
    // Station b draws 01 through the hard link and the first directory then draws 02, which shows
    // that both advance one counter.
    EXPECT_TRUE(Contains(onB.out, "MAC Address = 12-34-56-00-01-01\n")) << onB.out;
    EXPECT_TRUE(Contains(Market("ABCDEFGHIJKLMNOQ").out, "MAC Address = 12-34-56-00-01-02\n"));
}

// A station that holds the file open alone (a /m in the middle of its
// allocation) keeps it: --force gives up as /m does, and changes nothing.
TEST_F(MacFileTest, InitForceWaitsForTheStationThatHoldsTheFileAndGivesUpAsMDoes) {
    const std::vector<uint8_t> old = {0x12, 0x34, 0x56, 0, 0, 0x2A, 0, 0x12, 0x34, 0x56, 0, 0, 0x2B, 0};
    WriteBytes("tvnmac", old);
    FILE* station = nullptr;
    // The test plays the station itself and keeps the file open until the run has ended. Closing
    // it earlier would let --force through.
    ASSERT_EQ(OpenExclusive((cwd_ / "tvnmac").c_str(), &station), EXCLUSIVE_OPENED);
    const ProgramRun run =
        Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-01-01", "--last", "12-34-56-00-01-10", "--force"});
    std::fclose(station);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tvnline: tvnmac: is in use by another station; it was left as it was\n");
    EXPECT_EQ(ReadBytes("tvnmac"), old);
}

}  // namespace

// tvnline mac init and show against what /m then does with the file.
#include <sys/stat.h>

#include "tests/tools/tvnline/line_fixture.h"

namespace {

using MacFileTest = LineTest;

const std::string LIMIT_ERROR = "Error: MAC address exceeds the Limit\n";

TEST_F(MacFileTest, InitHandsOutFirstThenEveryAddressUpToLastThenTheLimitError) {
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-ab-cd-fe", "--last", "12-34-56-AB-CE-00"}).status, 0);
    EXPECT_EQ(ReadBytes("tvnmac"),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xFD, 0, 0x12, 0x34, 0x56, 0xAB, 0xCE, 0x00, 0}));
    for (const char* handedOut : {"12-34-56-ab-cd-fe", "12-34-56-ab-cd-ff", "12-34-56-ab-ce-00"}) {
        const ProgramRun run = Market("ABCDEFGHIJKLMNOP");
        EXPECT_TRUE(Contains(run.out, std::string("MAC Address = ") + handedOut + "\nOK\n")) << run.out;
    }
    const ProgramRun after = Market("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(after.status, 1);
    EXPECT_TRUE(Contains(after.out, LIMIT_ERROR)) << after.out;
}

struct Refusal {
    std::vector<std::string> words;
    std::string error;  // part of the line on standard error
};

TEST_F(MacFileTest, InitRefusesRangesNoFileCanHoldAndLeavesAnExistingFileAsItWas) {
    const std::vector<uint8_t> old = {1, 2, 3};
    WriteBytes("tvnmac", old);
    const Refusal refusals[] = {
        {{"--first", "12-34-56-00-00-10", "--last", "12-34-56-00-00-0F"}, "lies above --last"},
        {{"--first", "12-34-56-00-00-10", "--last", "12-34-57-00-00-20"}, "different prefixes"},
        {{"--first", "12-34-56-00-00-00", "--last", "12-34-56-00-00-20"}, "carry into the prefix"},
        {{"--first", "12-34-56-00-00", "--last", "12-34-56-00-00-20"}, "is not an address"},
        {{"--first", "12:34:56:00:00:01", "--last", "12-34-56-00-00-20"}, "is not an address"},
        {{"--first", "12-34-56-00-00-01", "--last", "12-34-56-00-00-20"}, "exists already"},
        {{"--first", "12-34-56-00-00-01"}, "--last is required"},
    };
    for (const Refusal& refusal : refusals) {
        std::vector<std::string> words = {"mac", "init", "tvnmac"};
        words.insert(words.end(), refusal.words.begin(), refusal.words.end());
        const ProgramRun run = Tvnline(words);
        EXPECT_EQ(run.status, 2) << refusal.error;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("tvnline: ") && Contains(run.err, refusal.error) && run.err.ends_with("\n") &&
                    run.err.find('\n') == run.err.size() - 1)
            << run.err;
        EXPECT_EQ(ReadBytes("tvnmac"), old);
    }
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-00-01", "--last", "12-34-56-00-00-01", "--force"})
                  .status,
              0);
    EXPECT_EQ(ReadBytes("tvnmac").size(), 14u);
}

// What show says the next /m hands out is what /m hands out.
struct ShownFile {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string next;  // as show prints it; "none" for a used-up range
    std::string note;  // part of a note show must print, or ""
};

TEST_F(MacFileTest, ShowAgreesWithTheNextAllocationForEveryKindOfFile) {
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
    };
    for (const ShownFile& file : files) {
        SCOPED_TRACE(file.name);
        WriteBytes("tvnmac", file.bytes);
        const ProgramRun show = Tvnline({"mac", "show", "tvnmac"});
        ASSERT_EQ(show.status, 0) << show.err;
        EXPECT_TRUE(Contains(show.out, "\nnext:            " + file.next + "\n")) << show.out;
        if (!file.note.empty()) EXPECT_TRUE(Contains(show.out, file.note)) << show.out;
        EXPECT_EQ(ReadBytes("tvnmac"), file.bytes);  // show changes nothing

        const ProgramRun market = Market("ABCDEFGHIJKLMNOP");
        if (file.next == "none") {
            EXPECT_TRUE(Contains(market.out, LIMIT_ERROR)) << market.out;
            EXPECT_TRUE(Contains(Tvnline({"mac", "show", "tvnmac"}).out, "remaining:       0\n"));
        } else {
            std::string lower = file.next;
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(Contains(market.out, "MAC Address = " + lower + "\nOK\n")) << market.out;
        }
    }
}

TEST_F(MacFileTest, ShowCountsTheRemainingAddressesAndRefusesWhatIsNoFile) {
    ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-00-01", "--last", "12-34-56-00-01-00"}).status, 0);
    EXPECT_EQ(Tvnline({"mac", "show", "tvnmac"}).out,
              "last handed out: 12-34-56-00-00-00\n"
              "next:            12-34-56-00-00-01\n"
              "limit:           12-34-56-00-01-00 (inclusive)\n"
              "remaining:       256\n");
    Market("ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(Contains(Tvnline({"mac", "show", "tvnmac"}).out, "remaining:       255\n"));

    std::filesystem::create_directory(cwd_ / "dir");
    ASSERT_EQ(mkfifo((cwd_ / "fifo").c_str(), 0644), 0);
    for (const char* name : {"missing", "dir", "fifo"}) {
        const ProgramRun run = Tvnline({"mac", "show", name});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(std::string("tvnline: ") + name + ": ")) << run.err;
    }
}

}  // namespace

// The command tail that the loader puts at PSP:0080h, as DOS builds it from
// what was typed: every word behind a blank, and no more than 126 characters.
#include "tests/tools/tvnpc/pc_fixture.h"
#include "tools/tvnpc/com_loader.h"

namespace {

TEST(CommandTailTest, WordsBehindBlanksAndWordsWithBlanksInQuotes) {
    EXPECT_EQ(tvnpc::CommandTail({}), "");
    EXPECT_EQ(tvnpc::CommandTail({"/c", "1", "/w", "image.bin"}), " /c 1 /w image.bin");
    // The runtime's splitter takes quotes out again.
    EXPECT_EQ(tvnpc::CommandTail({"/mv", "two words", ""}), " /mv \"two words\" \"\"");
    EXPECT_EQ(tvnpc::CommandTail({std::string(125, 'x')}), " " + std::string(125, 'x'));
    EXPECT_EQ(tvnpc::CommandTail({std::string(126, 'x')}), std::nullopt);
    // No tail gives the start-up a double quote inside a word, nor a CR before the tail's end.
    std::string why;
    EXPECT_EQ(tvnpc::CommandTail({"a", "say \"hi\""}, &why), std::nullopt);
    EXPECT_EQ(why, "the word 'say \"hi\"' holds a double quote, which the program's start-up takes out");
    EXPECT_EQ(tvnpc::CommandTail({"a\rb"}, &why), std::nullopt);
}

TEST_F(PcTest, ACommandLineLongerThanATailIsNotCut) {
    const PcResult result = RunTvnprog({"/w", std::string(124, 'x')});
    EXPECT_EQ(result.run.status, tvnpc::PcRun::STOPPED);
    EXPECT_EQ(result.run.stopped, "the command line is longer than the 126 characters of a DOS command tail");
    EXPECT_EQ(result.out, "");
}

}  // namespace

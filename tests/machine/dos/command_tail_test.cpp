// The DOS start-up's split of the command tail into words.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine/dos/command_tail.h"

namespace {

// Copies the tail into a writable buffer, because the splitter takes a plain char pointer and its
// results point to characters. The strings are built before text and words go out of scope. The
// array has one slot more than the limit passed on, and the length passed on leaves out the '#'.
std::vector<std::string> Split(const std::string& tail, int maxWords = 64) {
    std::vector<char> text(tail.begin(), tail.end());
    text.push_back('#');  // the byte behind the tail: the last terminator may land here
    std::vector<char*> words(size_t(maxWords) + 1, nullptr);
    const int count = SplitCommandTail(text.data(), int(tail.size()), words.data(), maxWords);
    return std::vector<std::string>(words.begin(), words.begin() + count);
}

using Words = std::vector<std::string>;

struct TailCase {
    std::string tail;
    Words words;
};

// The tail as a readable test name: control characters escaped.
void PrintTo(const TailCase& c, std::ostream* os) {
    *os << '"';
    for (char ch : c.tail) {
        if (ch == '\t')
            *os << "\\t";
        else if (ch == '\r')
            *os << "\\r";
        else if (ch == 0)
            *os << "\\0";
        else
            *os << ch;
    }
    *os << '"';
}

class CommandTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, SplitsLikeDosStartUp) { EXPECT_EQ(Split(GetParam().tail), GetParam().words); }

// Quotes group blanks into a word and vanish from it, a pair with nothing inside still makes an
// empty word, and an unclosed quote runs to the end. A carriage return or zero byte ends the tail,
// so the /c 3 behind one is dropped.
INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTail,
    ::testing::Values(TailCase{"", {}}, TailCase{"   \t ", {}}, TailCase{" /c 0 /w fw.bin", {"/c", "0", "/w", "fw.bin"}},
                      TailCase{"\t/l\t", {"/l"}}, TailCase{"/l", {"/l"}}, TailCase{"a  \t  b", {"a", "b"}},
                      TailCase{" /w \"my image.bin\" /c 1", {"/w", "my image.bin", "/c", "1"}},
                      TailCase{"a\"b c\"d e", {"ab cd", "e"}}, TailCase{"\"\" x", {"", "x"}},
                      TailCase{"\"open group\tto the end", {"open group\tto the end"}},
                      TailCase{" /l\r /c 3", {"/l"}}, TailCase{"/l\r", {"/l"}}, TailCase{std::string("x\0y", 3), {"x"}}));

TEST(CommandTailLimits, KeepsAtMostMaxWords) { EXPECT_EQ(Split("a b c d", 2), (Words{"a", "b"})); }

TEST(CommandTailLimits, LongestTailIsOneWord) {
    const std::string tail(127, 'w');
    EXPECT_EQ(Split(tail), Words{tail});
}

// 64 letters and 63 blanks make 127 characters. The count equals Split's default limit, so the
// limit is reached without losing a word.
TEST(CommandTailLimits, MostWordsOfTheLongestTail) {
    std::string tail;
    for (int i = 0; i < 64; ++i) tail += i ? " x" : "x";
    ASSERT_EQ(tail.size(), 127u);
    EXPECT_EQ(Split(tail), Words(64, "x"));
}

}  // namespace

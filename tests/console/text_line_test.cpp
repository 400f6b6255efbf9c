// Text lines read from bytes by the one rule of every target: CR LF is a line
// end, a lone CR a character, Ctrl-Z the end of the input for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_line.h"

namespace {

// Bytes in memory, read once; the count of reads past the end is kept.
struct MemoryBytes {
    std::string bytes;
    size_t at = 0;
    int putBack = -1;
    size_t readsAtEnd = 0;

    static int Read(void* context) {
        MemoryBytes* m = static_cast<MemoryBytes*>(context);
        if (m->putBack >= 0) {
            const int c = m->putBack;
            m->putBack = -1;
            return c;
        }
        if (m->at == m->bytes.size()) {
            ++m->readsAtEnd;
            return END_OF_BYTES;
        }
        return static_cast<unsigned char>(m->bytes[m->at++]);
    }
    static void PutBack(int byte, void* context) {
        MemoryBytes* m = static_cast<MemoryBytes*>(context);
        EXPECT_EQ(m->putBack, -1) << "only one byte is given back at a time";
        m->putBack = byte;
    }
    ByteSource source() { return ByteSource{Read, PutBack, this}; }
};

// Every line the bytes give, read with a buffer of size bytes.
std::vector<std::string> Lines(const std::string& bytes, unsigned size) {
    MemoryBytes memory{bytes};
    const ByteSource source = memory.source();
    std::vector<std::string> lines;
    std::vector<char> line(size + 1, '#');
    while (unsigned n = ReadTextLine(&source, line.data(), size)) {
        EXPECT_LT(n, size);
        EXPECT_EQ(line[n], '\0');
        EXPECT_EQ(line[size], '#') << "nothing is written past the buffer";
        lines.emplace_back(line.data(), n);
        if (lines.size() > bytes.size()) break;
    }
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    unsigned size;
    std::vector<std::string> lines;
};

class TextLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLine, ReadsByTheDosTextRule) { EXPECT_EQ(Lines(GetParam().bytes, GetParam().size), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLine,
    ::testing::Values(
        LineCase{"LfAndCrLfEndLines", "ab\ncd\r\nef", 128, {"ab\n", "cd\n", "ef"}},
        LineCase{"LoneCrIsACharacter", "a\rb\r\r\nc\r", 128, {"a\rb\r\n", "c\r"}},
        LineCase{"CtrlZEndsTheInputForGood", "ab\x1A" "cd\n\x1A\n", 128, {"ab"}},
        LineCase{"CtrlZBehindACr", "ab\r\x1A" "cd\n", 128, {"ab\r"}},
        LineCase{"ZeroBytesAreCharacters", std::string("a\0b\n", 4), 128, {std::string("a\0b\n", 4)}},
        LineCase{"FullBufferEndsALine", "abcdef\n", 4, {"abc", "def", "\n"}},
        LineCase{"CrLfTakesOnePlace", "ab\r\ncd", 4, {"ab\n", "cd"}},
        LineCase{"CrAtTheLastPlaceBeforeAnotherByte", "ab\rcd", 4, {"ab\r", "cd"}},
        LineCase{"CrAtTheEnd", "\r", 4, {"\r"}},
        LineCase{"NoBytes", "", 128, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLineTest, EndOfInputLeavesTheLineAsItWas) {
    MemoryBytes memory{"\x1A"};
    const ByteSource source = memory.source();
    char line[4] = {'x', 'y', 'z', '\0'};
    EXPECT_EQ(ReadTextLine(&source, line, sizeof line), 0u);
    EXPECT_EQ(ReadTextLine(&source, line, sizeof line), 0u);
    EXPECT_STREQ(line, "xyz");
    EXPECT_EQ(memory.readsAtEnd, 0u) << "nothing is read behind Ctrl-Z";
}

}  // namespace

// The operator's lines: standard input of any bytes, read line after line as
// the /m and /mv prompts read it, until the end of input. Each line holds the
// next at most 127 bytes up to and with a line feed, less its line end (a
// line feed, or CR LF), and its length counts up to its first zero byte (-1
// for a line that starts with one). The line buffer is a heap block of
// exactly its size, so AddressSanitizer sees any access past it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/operator_line.h"
#include "fuzz/require.h"

namespace {

// The line the model expects from the input at *at, which it advances.
std::string NextLine(const std::string& input, size_t* at, int* length) {
    const size_t limit = OPERATOR_LINE_SIZE - 1;
    size_t end = *at;
    while (end < input.size() && end - *at < limit && input[end++] != '\n') {
    }
    std::string line = input.substr(*at, end - *at);
    *at = end;
    if (line[0] == '\0') {
        *length = -1;
        return line;
    }
    line = line.c_str();
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    *length = int(line.size());
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    FILE* const console = stdin;
    stdin = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::fopen("/dev/null", "rb");
    char* line = static_cast<char*>(std::malloc(OPERATOR_LINE_SIZE));
    size_t at = 0;
    for (;;) {
        int length = -2;
        const uint8_t read = ReadOperatorLine(line, &length);
        if (!read) {
            Require(at == input.size());
            break;
        }
        Require(at < input.size());
        int expectedLength = 0;
        const std::string expected = NextLine(input, &at, &expectedLength);
        Require(length == expectedLength);
        if (length >= 0) Require(std::memcmp(line, expected.data(), size_t(length)) == 0 && line[length] == 0);
    }
    std::free(line);
    std::fclose(stdin);
    stdin = console;
    return 0;
}

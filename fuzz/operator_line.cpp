// The operator's lines: input of any bytes, read line after line as the /m and
// /mv prompts read it, until the end of input. The model: the input ends at
// its first Ctrl-Z, CR LF counts as one line feed, and each line holds the
// next at most 127 characters up to and with a line feed, less its line end
// (a line feed and a CR before it); its length counts up to its first zero
// byte (-1 for a line that starts with one). The line buffer is a heap block
// of exactly its size, so AddressSanitizer sees any access past it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/operator_line.h"
#include "fuzz/require.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int Read(void* context) {
    Bytes* b = static_cast<Bytes*>(context);
    return b->at < b->size ? b->data[b->at++] : END_OF_BYTES;
}

void PutBack(int byte, void* context) {
    Bytes* b = static_cast<Bytes*>(context);
    Require(b->at > 0 && b->data[b->at - 1] == byte);  // only the byte just read goes back
    --b->at;
}

// The characters the reader sees: up to the first Ctrl-Z, CR LF as LF.
std::string Characters(const uint8_t* data, size_t size) {
    std::string text;
    for (size_t i = 0; i < size && data[i] != CTRL_Z; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        text += char(data[i]);
    }
    return text;
}

// The line the model expects from the characters at *at, which it advances.
std::string NextLine(const std::string& text, size_t* at, int* length) {
    const size_t limit = OPERATOR_LINE_SIZE - 1;
    size_t end = *at;
    while (end < text.size() && end - *at < limit && text[end++] != '\n') {
    }
    std::string line = text.substr(*at, end - *at);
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
    Bytes bytes = {data, size, 0};
    const ByteSource source = {Read, PutBack, &bytes};
    const std::string text = Characters(data, size);
    char* line = static_cast<char*>(std::malloc(OPERATOR_LINE_SIZE));
    size_t at = 0;
    for (;;) {
        int length = -2;
        if (!ReadOperatorLineFrom(&source, line, &length)) {
            Require(at == text.size());
            Require(!ReadOperatorLineFrom(&source, line, &length));  // the end stays the end
            break;
        }
        Require(at < text.size());
        int expectedLength = 0;
        const std::string expected = NextLine(text, &at, &expectedLength);
        Require(length == expectedLength);
        if (length >= 0) Require(std::memcmp(line, expected.data(), size_t(length)) == 0 && line[length] == 0);
    }
    std::free(line);
    return 0;
}

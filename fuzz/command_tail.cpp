// The DOS command tail: any bytes split by the start-up's splitter, compared
// with a model that reads the tail character by character. The text lives in
// a heap block of exactly length + 1 bytes, so AddressSanitizer sees any
// access past it. Input: the word limit, then the tail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "machine/dos/command_tail.h"

namespace {

// Blanks and tabs outside quotes end a word, a double quote toggles quoting
// and starts a word, CR or a zero byte ends the tail.
std::vector<std::string> ModelWords(const std::string& tail, int maxWords) {
    std::vector<std::string> words;
    bool inWord = false, quoted = false;
    for (char c : tail) {
        if (c == '\r' || c == 0) break;
        if (!quoted && (c == ' ' || c == '\t')) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (int(words.size()) == maxWords) break;
            words.emplace_back();
            inWord = true;
        }
        if (c == '"')
            quoted = !quoted;
        else
            words.back() += c;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int maxWords = input.ConsumeIntegralInRange(0, 80);
    const std::string tail = input.ConsumeRemainingBytesAsString();
    const int length = int(tail.size());
    char* text = static_cast<char*>(std::malloc(tail.size() + 1));
    std::memcpy(text, tail.data(), tail.size());
    text[length] = '#';
    std::vector<char*> words(size_t(maxWords), nullptr);
    const int count = SplitCommandTail(text, length, words.data(), maxWords);

    const std::vector<std::string> expected = ModelWords(tail, maxWords);
    Require(count == int(expected.size()));
    const char* last = text;
    for (int i = 0; i < count; ++i) {
        Require(words[i] >= last && words[i] <= text + length);
        Require(expected[i] == words[i]);
        last = words[i] + expected[i].size() + 1;
    }
    std::free(text);
    return 0;
}

// The command line: the input split at zero bytes into words after the program
// name, read by the option parser; and every word read by the hexadecimal
// conversion and compared with the C library's strtoll reading of it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/hex_number.h"
#include "app/options.h"
#include "app/parse_options.h"
#include "flash/flash_range.h"

namespace {

// Sign and digits as strtoll reads them, the magnitude clamped to 0x7FFFFFFF,
// then negated in 32 bits.
uint32_t HexByStrtoll(const char* word) {
    const long long value = std::strtoll(word, nullptr, 16);  // saturates far past 32 bits
    unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    if (magnitude > 0x7FFFFFFF) magnitude = 0x7FFFFFFF;
    return value < 0 ? 0u - uint32_t(magnitude) : uint32_t(magnitude);
}

bool IsOperation(uint32_t op) {
    for (uint32_t known : {OP_NONE, OP_READ, OP_WRITE, OP_INFO, OP_PARAM, OP_ERASE, OP_STATUS, OP_LIST, OP_MARKET,
                           OP_MV, OP_CLEAR, OP_TEST})
        if (op == known) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"tvnprog"};
    words.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += char(data[i]);
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = int(words.size());

    const char* const noFile = "";
    CommandOptions options = {OP_NONE, noFile, int32_t(CONFIG_OFFSET), 0, 0};
    g_IdOverride = IdOverride{};
    const ParseResult result = ParseOptions(argc, argv.data(), &options);
    if (result != PARSE_OK && result != PARSE_USAGE && result != PARSE_USAGE_EX) std::abort();
    if (!IsOperation(options.operation)) std::abort();
    // A file name is the command-line word itself, never a copy or a pointer elsewhere.
    bool fileIsWord = options.fileName == noFile;
    for (int i = 2; i < argc; ++i) fileIsWord |= options.fileName == argv[i];
    if (!fileIsWord) std::abort();

    for (int i = 1; i < argc; ++i)
        if (ParseHexNumber(argv[i]) != HexByStrtoll(argv[i])) std::abort();
    return 0;
}

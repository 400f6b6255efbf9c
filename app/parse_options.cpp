// The vocabulary of the command line. An option word is "/" or "-" and either
// one letter (case-sensitive) or a long name (any case); options that take a
// value take the next word, whatever it holds.
#include "app/parse_options.h"

#include <stddef.h>

#include "app/hex_number.h"

IdOverride g_IdOverride;

enum OptionValue : uint8_t {
    VALUE_NONE,
    VALUE_ADAPTER,  // adapterNumber, low 8 bits
    VALUE_FILE,     // fileName, the word itself
    VALUE_OFFSET,   // dumpOffset, all 32 bits
    VALUE_STATUS,   // statusValue, low 8 bits
    VALUE_IDS,      // g_IdOverride, two words
    VALUE_HELP_EX,  // not a value: the extended help
};

struct OptionWord {
    char letter;           // 0: no letter form
    const char* longName;  // NULL: no long form
    uint32_t operation;    // 0: leaves the operation as it is
    OptionValue value;
};

static const OptionWord OPTION_WORDS[] = {
    {'c', "ctlr", 0, VALUE_ADAPTER},
    {'r', "read", OP_READ, VALUE_FILE},
    {'w', "write", OP_WRITE, VALUE_FILE},
    {'i', "info", OP_INFO, VALUE_OFFSET},
    {'s', "status", OP_STATUS, VALUE_STATUS},
    {'l', "list", OP_LIST, VALUE_NONE},
    {'e', "erase", OP_ERASE, VALUE_NONE},
    {'p', "param", OP_PARAM, VALUE_NONE},
    {'m', "market", OP_MARKET, VALUE_NONE},
    {'t', "test", OP_TEST, VALUE_NONE},
    {'x', NULL, OP_CLEAR, VALUE_NONE},
    {0, "mv", OP_MV, VALUE_NONE},
    {0, "id", 0, VALUE_IDS},
    {0, "helpex", 0, VALUE_HELP_EX},
    {0, "???", 0, VALUE_HELP_EX},
};
static const unsigned OPTION_WORD_COUNT = sizeof OPTION_WORDS / sizeof OPTION_WORDS[0];

static char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

static uint8_t EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return 0;
    return *a == *b;
}

// The option that the text after the prefix names, or NULL.
static const OptionWord* FindOption(const char* name) {
    const uint8_t isLetter = name[0] != 0 && name[1] == 0;
    for (unsigned i = 0; i < OPTION_WORD_COUNT; ++i) {
        const OptionWord* option = &OPTION_WORDS[i];
        if (isLetter ? option->letter == name[0]
                     : option->longName != NULL && EqualIgnoringCase(option->longName, name))
            return option;
    }
    return NULL;
}

static void TakeValue(OptionValue value, const char* word, CommandOptions* options) {
    switch (value) {
    case VALUE_ADAPTER: options->adapterNumber = uint8_t(ParseHexNumber(word)); break;
    case VALUE_FILE: options->fileName = word; break;
    case VALUE_OFFSET: options->dumpOffset = int32_t(ParseHexNumber(word)); break;
    case VALUE_STATUS: options->statusValue = uint8_t(ParseHexNumber(word)); break;
    default: break;
    }
}

ParseResult ParseOptions(int argc, char** argv, CommandOptions* options) {
    int next = 1;
    while (next < argc) {
        const char* word = argv[next++];
        if (word[0] != '/' && word[0] != '-') return PARSE_USAGE;
        const OptionWord* option = FindOption(word + 1);
        if (!option) return PARSE_USAGE;
        if (option->value == VALUE_HELP_EX) return PARSE_USAGE_EX;
        if (option->operation) options->operation = option->operation;
        const int wordsLeft = argc - next;
        if (option->value == VALUE_IDS) {
            // With fewer than two words after it, "id" stands alone.
            if (wordsLeft >= 2) {
                g_IdOverride.vendorId = uint16_t(ParseHexNumber(argv[next]));
                g_IdOverride.deviceId = uint16_t(ParseHexNumber(argv[next + 1]));
                g_IdOverride.active = 1;
                next += 2;
            }
        } else if (option->value != VALUE_NONE && wordsLeft >= 1) {
            TakeValue(option->value, argv[next++], options);
        }
    }
    return PARSE_OK;
}

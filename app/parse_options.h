// Reading the command-line words into CommandOptions and g_IdOverride.
#pragma once

#include "app/options.h"

enum ParseResult {
    PARSE_OK,
    PARSE_USAGE,     // a word that is not an option: the short help ends the run
    PARSE_USAGE_EX,  // "helpex" or "???": the extended help ends the run
};

// Examines argv[1] to argv[argc - 1]; options must hold its start values.
ParseResult ParseOptions(int argc, char** argv, CommandOptions* options);

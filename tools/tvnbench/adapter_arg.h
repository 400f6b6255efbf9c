// "io:1E5A:4100:AT25F2048[:bus:devfn:bar]", the adapter of "tvnbench init --adapter".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/adapter.h"

// INDEX, the adapter's place on the bench, picks the bus and base address register when the
// text leaves them out. On a bad text ERROR says what is wrong.
std::optional<sim::AdapterSpec> ParseAdapterArg(std::string_view text, size_t index, std::string& error);

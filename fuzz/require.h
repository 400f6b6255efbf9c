// A broken expectation of a fuzz target: abort(), which libFuzzer reports as a
// finding with the input that caused it.
#pragma once

#include <cstdlib>

inline void Require(bool condition) {
    if (!condition) std::abort();
}

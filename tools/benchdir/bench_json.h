// bench.json as text: reading it into a simulated PC with its adapters, and
// writing the lasting state of one back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/benchdir/bench_dir.h"

namespace benchdir {

// bench.json's longest text: a bench of eight adapters with a hundred protocol
// faults kept is some 20 KB.
constexpr size_t MAX_BENCH_JSON_BYTES = 1 << 20;

// The bench that TEXT describes (FILE names it in messages), its flash erased:
// the images are not read. Or, when TEXT is not a good bench.json, the line
// that says why: "FILE: field \"adapters[1].kind\": expected \"io\" or \"memory\"".
struct ParsedBench {
    std::unique_ptr<Bench> bench;
    std::string error;
};
ParsedBench ParseBenchJson(std::string_view text, const std::filesystem::path& file = "bench.json");

// What BENCH keeps between runs, as bench.json's text.
std::string BenchJsonText(const Bench& bench);

}  // namespace benchdir

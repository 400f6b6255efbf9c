// bench.json over any text: the reader either gives a bench or one line that
// names the file and says why, never both and never neither; and a bench it
// gives writes back as a text that reads as the same bench again.
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "tools/benchdir/bench_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const benchdir::ParsedBench parsed = benchdir::ParseBenchJson(text);
    Require(!parsed.bench != parsed.error.empty());
    if (!parsed.bench) {
        Require(parsed.error.rfind("bench.json: ", 0) == 0 && parsed.error.find('\n') == std::string::npos);
        return 0;
    }
    const std::string written = benchdir::BenchJsonText(*parsed.bench);
    const benchdir::ParsedBench again = benchdir::ParseBenchJson(written);
    Require(again.bench != nullptr);
    Require(benchdir::BenchJsonText(*again.bench) == written);
    return 0;
}

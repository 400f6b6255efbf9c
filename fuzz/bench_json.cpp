// bench.json over any text: the reader either gives a bench or one line that
// names the file and says why, never both and never neither; a bench it gives
// writes back as a text that reads as the same bench again; and every number
// of a text it accepts lies within its field's range, as the table below
// states it apart from the reader. First byte even: the rest is the text.
// First byte odd: the rest picks, for every numeric field of a bench that is
// good otherwise, a value at, inside or just outside its range, so that a
// bound loosened by one is met at once.
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "tools/benchdir/bench_json.h"

namespace {

using nlohmann::json;

// A field's values: min to max, and for a mask only bits within it.
struct Range {
    const char* name;
    bool hex;  // a string like "0x1E5A"; otherwise a JSON number
    uint64_t min, max, mask;
};

constexpr uint64_t ANY = ~uint64_t(0);

const Range CLOCK[] = {
    {"year", false, 1980, 2099, ANY},   {"month", false, 1, 12, ANY},  {"day", false, 1, 31, ANY},
    {"dayOfWeek", false, 0, 6, ANY},    {"hour", false, 0, 23, ANY},   {"minute", false, 0, 59, ANY},
    {"second", false, 0, 59, ANY},      {"hundredths", false, 0, 99, ANY},
};
const Range ADAPTER[] = {
    {"vendorId", true, 0, 0xFFFF, ANY},         {"deviceId", true, 0, 0xFFFF, ANY},
    {"bus", true, 0, 0xFF, ANY},                {"devFunc", true, 0, 0xFF, ANY},
    {"bar", true, 0, 0xFFFFFFFF, ANY},          {"flashStatus", true, 0, 0xFF, 0x9C},
    {"completionReads", false, 0, 1000000, ANY}, {"busyReads", false, 0, 1000000, ANY},
};
const Range FAULTS[] = {
    {"identifier", true, 0, 0xFFFF, ANY},       {"go-stuck-opcode", true, 0, 0xFF, ANY},
    {"busy-after-opcode", true, 0, 0xFF, ANY},  {"stuck-protection", true, 0, 0xFF, 0x8C},
    {"read-flip-at", true, 0, 0x3FFFF, ANY},    {"erase-dead-sector", true, 0, 3, ANY},
    {"program-dead-at", true, 0, 0x3FFFF, ANY},
};
const Range LAST_RUN[] = {{"protocolFaultCount", false, 0, 0xFFFFFFFF, ANY}};

// The value as the field states it, or nothing when it is not one a reader
// could take for a number.
std::optional<uint64_t> Value(const json& value, bool hex) {
    if (!hex) {
        if (!value.is_number_unsigned()) return std::nullopt;
        return value.get<uint64_t>();
    }
    if (!value.is_string()) return std::nullopt;
    std::string text = value.get<std::string>();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.empty() || text.size() > 16) return std::nullopt;
    uint64_t parsed = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        parsed = parsed << 4 | uint64_t(digit);
    }
    return parsed;
}

void RequireWithin(const json& object, const Range* ranges, size_t count) {
    if (!object.is_object()) return;
    for (size_t k = 0; k < count; ++k) {
        const Range& range = ranges[k];
        if (!object.contains(range.name)) continue;
        const std::optional<uint64_t> value = Value(object.at(range.name), range.hex);
        if (!value) continue;
        Require(*value >= range.min && *value <= range.max && (*value & ~range.mask) == 0);
    }
}

template <size_t N>
void RequireWithin(const json& object, const Range (&ranges)[N]) {
    RequireWithin(object, ranges, N);
}

const json& Member(const json& object, const char* name) {
    static const json none;
    return object.is_object() && object.contains(name) ? object.at(name) : none;
}

// The day of the month, up to the month's last in that year.
void RequireADayOfTheMonth(const json& clock) {
    const auto year = Value(Member(clock, "year"), false), month = Value(Member(clock, "month"), false),
               day = Value(Member(clock, "day"), false);
    if (!year || !month || !day || *month < 1 || *month > 12) return;
    static const unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    Require(*day <= DAYS[*month - 1] + (*month == 2 && leap ? 1 : 0));
}

// An accepted text's numbers, each against its field's range.
void RequireNumbersWithinTheirRanges(std::string_view text) {
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) return;
    const json& clock = Member(Member(document, "machine"), "clock");
    RequireWithin(clock, CLOCK);
    RequireADayOfTheMonth(clock);
    const json& adapters = Member(document, "adapters");
    if (adapters.is_array())
        for (const json& adapter : adapters) {
            RequireWithin(adapter, ADAPTER);
            RequireWithin(Member(adapter, "faults"), FAULTS);
        }
    RequireWithin(Member(document, "lastRun"), LAST_RUN);
}

// A value for RANGE: one of its ends, one just outside them, one inside, or any.
uint64_t Pick(FuzzedDataProvider& input, const Range& range) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0: return range.min;
    case 1: return range.mask == ANY ? range.max : range.mask;
    case 2: return range.max + 1;
    case 3: return range.min > 0 ? range.min - 1 : range.max + 1;
    case 4: return range.mask == ANY ? input.ConsumeIntegralInRange(range.min, range.max)
                                     : input.ConsumeIntegral<uint64_t>() & range.mask;
    default: return input.ConsumeIntegralInRange<uint64_t>(0, range.max * 2 + 1);
    }
}

json Field(FuzzedDataProvider& input, const Range& range) {
    const uint64_t value = Pick(input, range);
    if (!range.hex) return value;
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

template <size_t N>
void Fields(FuzzedDataProvider& input, json& object, const Range (&ranges)[N], bool some = false) {
    for (const Range& range : ranges)
        if (!some || input.ConsumeBool()) object[range.name] = Field(input, range);
}

// A bench good in all but its numbers: one memory-kind adapter, so that no
// two adapters can clash.
std::string PickedBench(FuzzedDataProvider& input) {
    json clock = {{"fixed", false}};
    Fields(input, clock, CLOCK);
    static const uint64_t DAYS[] = {1, 28, 29, 30, 31, 32};
    if (input.ConsumeBool()) clock["day"] = DAYS[input.ConsumeIntegralInRange<size_t>(0, 5)];
    json adapter = {{"kind", "memory"}, {"chip", "PM25LD020C"}, {"bar", "0xFE900000"}};
    Fields(input, adapter, ADAPTER);
    adapter["bar"] = "0xFE900000";
    json faults = json::object();
    Fields(input, faults, FAULTS, true);
    adapter["faults"] = faults;
    json lastRun = {{"protocolFaults", json::array()}};
    Fields(input, lastRun, LAST_RUN);
    const json bench = {{"machine",
                         {{"pciBios", true},
                          {"mode", "real"},
                          {"a20", {{"controllerEffective", true}, {"controllerOutput", false}, {"portA", false}}},
                          {"memoryAt0", "53 FF 00 F0 C3 E2 00 F0"},
                          {"memoryAt1MiB", "00 00 00 00 00 00 00 00"},
                          {"clock", clock}}},
                        {"adapters", json::array({adapter})},
                        {"trace", false},
                        {"lastRun", lastRun}};
    return bench.dump(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string picked;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] % 2 == 1) {
        FuzzedDataProvider input(data + 1, size - 1);
        picked = PickedBench(input);
        text = picked;
    } else if (size > 0) {
        text.remove_prefix(1);
    }
    const benchdir::ParsedBench parsed = benchdir::ParseBenchJson(text);
    Require(!parsed.bench != parsed.error.empty());
    if (!parsed.bench) {
        Require(parsed.error.rfind("bench.json: ", 0) == 0 && parsed.error.find('\n') == std::string::npos);
        return 0;
    }
    RequireNumbersWithinTheirRanges(text);
    const std::string written = benchdir::BenchJsonText(*parsed.bench);
    const benchdir::ParsedBench again = benchdir::ParseBenchJson(written);
    Require(again.bench != nullptr);
    Require(benchdir::BenchJsonText(*again.bench) == written);
    return 0;
}

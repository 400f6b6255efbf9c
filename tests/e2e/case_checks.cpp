// Setup and checks of one case in its folder, shared by the runners of every target.
#include "tests/e2e/case_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/e2e/run_program.h"

namespace fs = std::filesystem;

namespace {

std::string ByteAt(const Bytes& bytes, size_t at) {
    if (at >= bytes.size()) return "(end)";
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", bytes[at]);
    return text;
}

// Where two byte strings first differ, for a failure message; empty when they are equal.
std::string Difference(const Bytes& actual, const Bytes& expected, size_t base = 0) {
    const size_t at = size_t(std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
                             actual.begin());
    if (at == actual.size() && actual.size() == expected.size()) return "";
    char text[160];
    std::snprintf(text, sizeof text, "first difference at 0x%zX: %s, expected %s (sizes %zu and %zu)", base + at,
                  ByteAt(actual, at).c_str(), ByteAt(expected, at).c_str(), actual.size(), expected.size());
    return text;
}

// The first field of EXPECTED that ACTUAL lacks or holds with another value; empty when ACTUAL
// holds them all. An object is matched member by member (an empty one only by an empty one), an
// array element by element, anything else by equality.
std::string FieldDifference(const nlohmann::json& actual, const nlohmann::json& expected, const std::string& path) {
    const auto differs = [&] { return path + " is " + actual.dump() + ", expected " + expected.dump(); };
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size()) return differs();
        for (size_t i = 0; i < expected.size(); ++i)
            if (std::string d = FieldDifference(actual[i], expected[i], path + "[" + std::to_string(i) + "]"); !d.empty())
                return d;
        return "";
    }
    if (!expected.is_object() || expected.empty()) return actual == expected ? "" : differs();
    if (!actual.is_object()) return differs();
    for (const auto& [key, value] : expected.items()) {
        const std::string field = path + "." + key;
        if (!actual.contains(key)) return field + " is missing";
        if (std::string d = FieldDifference(actual[key], value, field); !d.empty()) return d;
    }
    return "";
}


}  // namespace

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void RunSetup(const E2eCase& c, const fs::path& cwd, const fs::path& buildDir) {
    for (const SetupStep& step : c.setup) {
        if (step.fifo) {
            ASSERT_EQ(mkfifo((cwd / step.file).c_str(), 0644), 0) << "setup: fifo " << step.file;
            continue;
        }
        if (step.sparseSize) {
            WriteBytes(cwd / step.file, {});
            fs::resize_file(cwd / step.file, *step.sparseSize);
            continue;
        }
        if (step.tvnbenchArgs.empty()) {
            WriteBytes(cwd / step.file, step.content);
            continue;
        }
        std::vector<std::string> argv = {(buildDir / "tvnbench").string()};
        argv.insert(argv.end(), step.tvnbenchArgs.begin(), step.tvnbenchArgs.end());
        const ProgramRun run = RunProgram(argv, cwd, "");
        ASSERT_EQ(run.status, 0) << "setup: tvnbench " << testing::PrintToString(step.tvnbenchArgs) << ": "
                                 << run.err;
    }
}

void ReadBenchJson(const fs::path& cwd, nlohmann::json& bench) {
    std::ifstream in(cwd / "tvnbench/bench.json");
    ASSERT_TRUE(in) << "the run left no tvnbench/bench.json";
    bench = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(bench.is_discarded()) << "the run left a tvnbench/bench.json that is not JSON";
}

void CheckProtocolFaults(const E2eCase& c, const fs::path& cwd) {
    nlohmann::json bench;
    ASSERT_NO_FATAL_FAILURE(ReadBenchJson(cwd, bench));
    const auto& lastRun = bench["lastRun"];
    if (c.protocolFaultsExpected)
        EXPECT_GT(lastRun["protocolFaultCount"].get<size_t>(), 0u);
    else
        EXPECT_EQ(lastRun["protocolFaultCount"].get<size_t>(), 0u) << lastRun["protocolFaults"].dump(2);
}

void RunCheck(const Check& check, const fs::path& cwd) {
    SCOPED_TRACE(check.label);
    if (check.bench) {
        nlohmann::json bench;
        ASSERT_NO_FATAL_FAILURE(ReadBenchJson(cwd, bench));
        EXPECT_EQ(FieldDifference(bench, *check.bench, "bench.json"), "");
        return;
    }
    const fs::path subject =
        check.flash ? cwd / "tvnbench" / ("adapter" + std::to_string(*check.flash) + ".bin") : cwd / check.file;
    if (check.absent) {
        EXPECT_FALSE(fs::exists(subject));
        return;
    }
    ASSERT_TRUE(fs::exists(subject)) << subject << " does not exist";
    const Bytes bytes = ReadBytes(subject);
    if (check.size) EXPECT_EQ(bytes.size(), *check.size);
    if (check.content && check.at) {
        ASSERT_LE(*check.at + check.content->size(), bytes.size()) << "the bytes lie beyond the end";
        const Bytes part(bytes.begin() + *check.at, bytes.begin() + *check.at + check.content->size());
        EXPECT_EQ(Difference(part, *check.content, *check.at), "");
    } else if (check.content) {
        EXPECT_EQ(Difference(bytes, *check.content), "");
    }
    if (check.erased) EXPECT_EQ(Difference(bytes, Bytes(bytes.size(), 0xFF)), "");
    if (!check.equalsFile.empty()) {
        Bytes expected = ReadBytes(cwd / check.equalsFile);
        expected.resize(std::max(expected.size(), bytes.size()), 0xFF);
        EXPECT_EQ(Difference(bytes, expected), "");
    }
    if (check.equalsFlash) {
        const Bytes flash = ReadBytes(cwd / "tvnbench" / ("adapter" + std::to_string(*check.equalsFlash) + ".bin"));
        EXPECT_EQ(Difference(bytes, flash), "");
    }
}


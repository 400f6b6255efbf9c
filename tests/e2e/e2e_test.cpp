// Runs every case of tests/e2e/cases on the host tvnprog, on TVNPROG.COM under
// the emulated PC (tvnpc) and on the Linux machine layer over the bench
// (tests/tvnprog-linux-bench), with the same expectations; the cases that name
// the UEFI target also run in e2e_uefi_test.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/e2e_case.h"
#include "tests/e2e/run_program.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

fs::path BuildDir() { return FromEnvironment("TVN_BUILD_DIR", TVN_E2E_BUILD_DIR); }
fs::path CasesDir() { return FromEnvironment("TVN_SOURCE_DIR", TVN_E2E_SOURCE_DIR) / "tests/e2e/cases"; }

const CaseTable& Table() {
    static const CaseTable table = LoadCaseTable(CasesDir());
    return table;
}

struct CaseOnTarget {
    const E2eCase* c;
    Target target;
};

// What ctest and failure messages show of a parameter, instead of its bytes.
const char* TargetName(Target target) {
    switch (target) {
    case Target::Host: return "tvnprog";
    case Target::Dos: return "tvnpc TVNPROG.COM";
    case Target::Linux: return "tvnprog-linux-bench";
    default: return "TVNPROG.EFI";
    }
}

void PrintTo(const CaseOnTarget& param, std::ostream* os) { *os << '"' << param.c->name << "\" on " << TargetName(param.target); }

std::vector<CaseOnTarget> AllCasesOnTargets() {
    std::vector<CaseOnTarget> all;
    for (const E2eCase& c : Table().cases)
        for (Target t : {Target::Host, Target::Dos, Target::Linux}) all.push_back({&c, t});
    return all;
}

std::string Identifier(const std::string& text) {
    std::string id;
    for (char ch : text) id += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return id;
}

std::string TestName(const testing::TestParamInfo<CaseOnTarget>& info) {
    const Target t = info.param.target;
    return Identifier(info.param.c->area + "_" + info.param.c->name) +
           (t == Target::Host ? "_host" : t == Target::Dos ? "_dos" : "_linux");
}

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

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

class E2e : public testing::TestWithParam<CaseOnTarget> {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tvn_e2e_" + std::to_string(getpid()) + "_" +
                                             TestName({GetParam(), 0}));
        fs::remove_all(root_);
        cwd_ = root_ / "cwd";
        fs::create_directories(cwd_);
    }
    void TearDown() override {
        if (HasFailure())
            std::printf("case directory kept: %s\n", cwd_.c_str());
        else
            fs::remove_all(root_);
    }

    void RunSetup(const E2eCase& c) {
        for (const SetupStep& step : c.setup) {
            if (step.fifo) {
                ASSERT_EQ(mkfifo((cwd_ / step.file).c_str(), 0644), 0) << "setup: fifo " << step.file;
                continue;
            }
            if (step.sparseSize) {
                WriteBytes(cwd_ / step.file, {});
                fs::resize_file(cwd_ / step.file, *step.sparseSize);
                continue;
            }
            if (step.tvnbenchArgs.empty()) {
                WriteBytes(cwd_ / step.file, step.content);
                continue;
            }
            std::vector<std::string> argv = {(BuildDir() / "tvnbench").string()};
            argv.insert(argv.end(), step.tvnbenchArgs.begin(), step.tvnbenchArgs.end());
            const ProgramRun run = RunProgram(argv, cwd_, "");
            ASSERT_EQ(run.status, 0) << "setup: tvnbench " << testing::PrintToString(step.tvnbenchArgs) << ": "
                                     << run.err;
        }
    }

    void ReadBenchJson(nlohmann::json& bench) {
        std::ifstream in(cwd_ / "tvnbench/bench.json");
        ASSERT_TRUE(in) << "the run left no tvnbench/bench.json";
        bench = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(bench.is_discarded()) << "the run left a tvnbench/bench.json that is not JSON";
    }

    void CheckProtocolFaults(const E2eCase& c) {
        nlohmann::json bench;
        ASSERT_NO_FATAL_FAILURE(ReadBenchJson(bench));
        const auto& lastRun = bench["lastRun"];
        if (c.protocolFaultsExpected)
            EXPECT_GT(lastRun["protocolFaultCount"].get<size_t>(), 0u);
        else
            EXPECT_EQ(lastRun["protocolFaultCount"].get<size_t>(), 0u) << lastRun["protocolFaults"].dump(2);
    }

    void RunCheck(const Check& check) {
        SCOPED_TRACE(check.label);
        if (check.bench) {
            nlohmann::json bench;
            ASSERT_NO_FATAL_FAILURE(ReadBenchJson(bench));
            EXPECT_EQ(FieldDifference(bench, *check.bench, "bench.json"), "");
            return;
        }
        const fs::path subject =
            check.flash ? cwd_ / "tvnbench" / ("adapter" + std::to_string(*check.flash) + ".bin") : cwd_ / check.file;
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
            Bytes expected = ReadBytes(cwd_ / check.equalsFile);
            expected.resize(std::max(expected.size(), bytes.size()), 0xFF);
            EXPECT_EQ(Difference(bytes, expected), "");
        }
        if (check.equalsFlash) {
            const Bytes flash = ReadBytes(cwd_ / "tvnbench" / ("adapter" + std::to_string(*check.equalsFlash) + ".bin"));
            EXPECT_EQ(Difference(bytes, flash), "");
        }
    }

    fs::path root_, cwd_;
};

TEST(E2eCaseTable, EveryCaseFileReads) {
    const CaseTable& table = Table();
    for (const std::string& error : table.errors) ADD_FAILURE() << error;
    EXPECT_FALSE(table.cases.empty()) << "no cases in " << CasesDir();
    std::set<std::string> names;
    for (const E2eCase& c : table.cases)
        EXPECT_TRUE(names.insert(Identifier(c.area + "_" + c.name)).second) << "two cases named " << c.name;
}

TEST_P(E2e, Run) {
    const E2eCase& c = *GetParam().c;
    const Target target = GetParam().target;
    if (std::find(c.targets.begin(), c.targets.end(), target) == c.targets.end())
        GTEST_SKIP() << (target == Target::Linux && !c.notOnLinuxReason.empty() ? c.notOnLinuxReason : c.targetReason);
    std::vector<std::string> argv, environment;
    if (target == Target::Host || target == Target::Linux) {
        argv = {(BuildDir() / (target == Target::Host ? "tvnprog" : "tests/tvnprog-linux-bench")).string()};
        if (c.readFault || !c.closeFault.empty())
            environment = {"LD_PRELOAD=" + (BuildDir() / "tests/libtvn_disk_fault.so").string()};
        if (c.readFault) {
            environment.push_back("TVN_READ_FAULT_FILE=" + c.readFault->file);
            environment.push_back("TVN_READ_FAULT_FROM=" + std::to_string(c.readFault->from));
            if (c.readFault->count) environment.push_back("TVN_READ_FAULT_COUNT=" + std::to_string(*c.readFault->count));
        }
        if (!c.closeFault.empty()) environment.push_back("TVN_CLOSE_FAULT_FILE=" + c.closeFault);
    } else {
        const fs::path emulator = BuildDir() / "tvnpc", program = BuildDir() / "TVNPROG.COM";
        if (!fs::exists(emulator) || !fs::exists(program)) GTEST_SKIP() << "build/tvnpc or build/TVNPROG.COM not built";
        argv = {emulator.string()};
        if (c.readFault) {
            argv.insert(argv.end(), {"--fail-read", c.readFault->file, "--fail-read-from",
                                     std::to_string(c.readFault->from)});
            if (c.readFault->count) argv.insert(argv.end(), {"--fail-read-count", std::to_string(*c.readFault->count)});
        }
        if (!c.closeFault.empty()) argv.insert(argv.end(), {"--fail-close", c.closeFault});
        argv.push_back(program.string());
    }
    argv.insert(argv.end(), c.words.begin(), c.words.end());

    ASSERT_NO_FATAL_FAILURE(RunSetup(c));
    const ProgramRun run = RunProgram(argv, cwd_, c.input, 120, environment, c.fileSizeLimit);
    const std::string out = target == Target::Dos ? CrLfToLf(run.out) : run.out;
    EXPECT_EQ(out, c.expectedOut);
    EXPECT_EQ(run.status, c.expectedStatus) << "stderr: " << run.err;
    if (c.expectedErr) EXPECT_EQ(run.err, *c.expectedErr);
    CheckProtocolFaults(c);
    for (const Check& check : c.checks) RunCheck(check);
}

INSTANTIATE_TEST_SUITE_P(Cases, E2e, testing::ValuesIn(AllCasesOnTargets()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2e);

}  // namespace

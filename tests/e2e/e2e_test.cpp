// Runs every case of tests/e2e/cases on the host tvnprog, on TVNPROG.COM under
// the emulated PC (tvnpc) and on the Linux machine layer over the bench
// (tests/tvnprog-linux-bench), with the same expectations; the cases that name
// the UEFI target, and the flash, image and configuration cases, also run in
// e2e_uefi_test.cpp.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/case_checks.h"
#include "tests/e2e/e2e_case.h"
#include "tests/e2e/run_program.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return FromEnvironment("TVN_BUILD_DIR", TVN_E2E_BUILD_DIR); }
fs::path CasesDir() { return FromEnvironment("TVN_SOURCE_DIR", TVN_E2E_SOURCE_DIR) / "tests/e2e/cases"; }

// Loaded once, on first use, and kept until the process ends; the test parameters hold pointers
// into it.
const CaseTable& Table() {
    static const CaseTable table = LoadCaseTable(CasesDir());
    return table;
}

// Points into the table instead of copying the case, which works because the table is never
// changed or freed while tests run.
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

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CaseOnTarget.
void PrintTo(const CaseOnTarget& param, std::ostream* os) { *os << '"' << param.c->name << "\" on " << TargetName(param.target); }

// Every case is paired with all three targets, even those it does not name, so two cases give six
// tests. Run skips the pairs that do not apply and shows the reason.
std::vector<CaseOnTarget> AllCasesOnTargets() {
    std::vector<CaseOnTarget> all;
    for (const E2eCase& c : Table().cases)
        for (Target t : {Target::Host, Target::Dos, Target::Linux}) all.push_back({&c, t});
    return all;
}

// googletest accepts only letters, digits and underscores in a parameter's name: "x, twice"
// becomes "x__twice". Different names can therefore fall together, which is why EveryCaseFileReads
// compares the converted ones.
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

class E2e : public testing::TestWithParam<CaseOnTarget> {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side in separate
        // directories. The index 0 is a filler, as TestName does not use it.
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

    fs::path root_, cwd_;
};

// A case that cannot be read is missing from the table and so has no test of its own; this test is
// where its error becomes a failure. It also fails on an empty table, which would otherwise run
// nothing and pass.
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
    // For Linux the case's own reason comes first; otherwise the reason for limiting its targets
    // is shown.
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
            // Passed only when set, since the preloaded library takes a missing count as no limit.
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
        // The emulator's options come before the program and the case's words after it, so the
        // words reach TVNPROG.COM as its command line.
        argv.push_back(program.string());
    }
    argv.insert(argv.end(), c.words.begin(), c.words.end());

    // A fatal failure inside RunSetup only leaves RunSetup; this macro ends the test too, before
    // the program runs on a half-made directory.
    ASSERT_NO_FATAL_FAILURE(RunSetup(c, cwd_, BuildDir()));
    const ProgramRun run = RunProgram(argv, cwd_, c.input, 120, environment, c.fileSizeLimit);
    // The DOS program ends lines with CR LF, and converting them lets one expected text serve all
    // targets.
    const std::string out = target == Target::Dos ? CrLfToLf(run.out) : run.out;
    // The comparisons from here on do not stop the test, so one run reports wrong output, status
    // and files together.
    EXPECT_EQ(out, c.expectedOut);
    EXPECT_EQ(run.status, c.expectedStatus) << "stderr: " << run.err;
    if (c.expectedErr) EXPECT_EQ(run.err, *c.expectedErr);
    CheckProtocolFaults(c, cwd_);
    for (const Check& check : c.checks) RunCheck(check, cwd_);
}

INSTANTIATE_TEST_SUITE_P(Cases, E2e, testing::ValuesIn(AllCasesOnTargets()), TestName);
// With an empty table there is nothing to instantiate; this keeps googletest from adding a failure
// of its own to the one from EveryCaseFileReads.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2e);

}  // namespace

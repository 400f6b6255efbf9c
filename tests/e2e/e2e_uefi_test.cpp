// The cases of tests/e2e/cases that name the "uefi" target, run by
// TVNPROG.EFI in one boot of QEMU with OVMF, against the same expectations
// as the host program's. QEMU has none of the supported adapters, so such
// cases end before the scan or find no adapter; checks of the flash and the
// bench are the other targets' to make.
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_case.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/uefi_boot.h"

namespace {

namespace fs = std::filesystem;

fs::path FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

TEST(E2eUefi, CasesOfTheUefiTargetInOneBootOfQemuWithOvmf) {
    const fs::path build = FromEnvironment("TVN_BUILD_DIR", TVN_E2E_BUILD_DIR);
    const CaseTable table =
        LoadCaseTable(FromEnvironment("TVN_SOURCE_DIR", TVN_E2E_SOURCE_DIR) / "tests/e2e/cases");
    std::vector<const E2eCase*> cases;
    for (const E2eCase& c : table.cases)
        if (std::find(c.targets.begin(), c.targets.end(), Target::Uefi) != c.targets.end()) cases.push_back(&c);
    ASSERT_FALSE(cases.empty()) << "no case names the uefi target";

    const fs::path work = fs::temp_directory_path() / ("tvn-e2e-uefi-" + std::to_string(getpid()));
    fs::remove_all(work);
    const UefiBoot boot = BootUefiCases(cases, build, work);
    if (!boot.missing.empty()) GTEST_SKIP() << "not found: " << boot.missing;
    ASSERT_EQ(boot.error, "") << "the boot's files are kept in " << work;
    bool allPassed = true;
    for (size_t i = 0; i < cases.size(); ++i) {
        const E2eCase& c = *cases[i];
        SCOPED_TRACE("case \"" + c.area + "/" + c.name + "\"");
        const UefiCaseRun& run = boot.runs[i];
        EXPECT_TRUE(run.ran) << "the shell recorded no status";
        EXPECT_EQ(CrLfToLf(run.out), c.expectedOut);
        EXPECT_EQ(run.status, c.expectedStatus);
        allPassed = allPassed && run.ran && CrLfToLf(run.out) == c.expectedOut && run.status == c.expectedStatus;
    }
    if (allPassed)
        fs::remove_all(work);
    else
        ADD_FAILURE() << "the boot's files are kept in " << work;
}

}  // namespace

// tvnprog-linux on a real kernel: Debian's own, under QEMU on i440fx and q35,
// each machine with a PCI bridge and a multi-function device and none of the
// supported adapters, one boot per machine. In the boot: every case of the
// end-to-end table that names the uefi target (they end before the scan or
// find no adapter: the helps, the parse errors, /l) gives the host's bytes
// and status; a user's /l gives the root line, a user's help the help; and,
// last, with the kernel locked down (integrity), /l gives the lockdown line.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/e2e/e2e_case.h"
#include "tests/machine/linux/linux_guest.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

struct Expected {
    std::string label, out;
    int status;
};

std::string Command(const std::vector<std::string>& words, const std::string& prefix = "\"$P\"") {
    std::string shell = prefix;
    for (const std::string& w : words) shell += " " + ShellWord(w);
    return shell;
}

class LinuxGuest : public testing::TestWithParam<const char*> {};

TEST_P(LinuxGuest, TableHelpsListRootAndLockdown) {
    const fs::path build = FromEnvironment("TVN_BUILD_DIR", TVN_GUEST_BUILD_DIR);
    const CaseTable table = LoadCaseTable(FromEnvironment("TVN_SOURCE_DIR", TVN_GUEST_SOURCE_DIR) / "tests/e2e/cases");
    ASSERT_TRUE(table.errors.empty());
    std::vector<GuestCommand> commands;
    std::vector<Expected> expected;
    const E2eCase* list = nullptr;
    const E2eCase* help = nullptr;
    for (const E2eCase& c : table.cases) {
        if (std::find(c.targets.begin(), c.targets.end(), Target::Uefi) == c.targets.end()) continue;
        GuestCommand command{Command(c.words), {}};
        for (const SetupStep& step : c.setup)
            if (step.tvnbenchArgs.empty() && !step.fifo && !step.sparseSize) command.files.push_back({step.file, step.content});
        commands.push_back(command);
        expected.push_back({c.area + "/" + c.name, c.expectedOut, c.expectedStatus});
        if (c.words == std::vector<std::string>{"/l"} && c.setup.empty()) list = &c;
        if (c.words == std::vector<std::string>{"/?"}) help = &c;
    }
    ASSERT_NE(list, nullptr) << "no case of the uefi target runs /l alone";
    ASSERT_NE(help, nullptr) << "no case of the uefi target runs /?";
    const std::string notFound = "  Adapter not found\n";
    ASSERT_TRUE(list->expectedOut.ends_with(notFound));
    const std::string banner = list->expectedOut.substr(0, list->expectedOut.size() - notFound.size());

    commands.push_back({Command({"/l"}, "su -s /bin/sh nobody -c \"$P"), {}});
    commands.back().shell += "\"";
    expected.push_back({"a user's /l", banner + "Error: tvnprog-linux must run as root (CAP_SYS_RAWIO): sudo ./tvnprog-linux ...\n", 1});
    commands.push_back({Command({"/?"}, "su -s /bin/sh nobody -c \"$P"), {}});
    commands.back().shell += "\"";
    expected.push_back({"a user's /?", help->expectedOut, help->expectedStatus});
    commands.push_back({"echo integrity > /sys/kernel/security/lockdown && " + Command({"/l"}), {}});
    expected.push_back({"/l under lockdown",
                        banner + "Error: the kernel is locked down (integrity), which blocks port and BAR access; turn "
                                 "Secure Boot off in the firmware setup, boot without lockdown and run again\n",
                        1});

    const std::string machine = GetParam();
    const std::vector<std::string> devices =
        machine == "pc" ? std::vector<std::string>{"pci-bridge,id=bridge1,chassis_nr=1", "e1000,bus=bridge1,addr=3",
                                                   "virtio-rng-pci,addr=5.0,multifunction=on", "virtio-rng-pci,addr=5.1"}
                        : std::vector<std::string>{"pcie-root-port,id=port1,chassis=1", "e1000e,bus=port1",
                                                   "virtio-rng-pci,addr=5.0,multifunction=on", "virtio-rng-pci,addr=5.1"};
    const fs::path work = fs::temp_directory_path() / ("tvn-linux-guest-" + machine + "-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const GuestBoot boot = BootLinuxGuest(machine, devices, commands, build / "tvnprog-linux", work);
    if (!boot.missing.empty()) GTEST_SKIP() << "not found: " << boot.missing;
    ASSERT_EQ(boot.error, "") << "the boot's files are kept in " << work;
    bool allPassed = true;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        const GuestResult& r = boot.results[i];
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.out, expected[i].out);
        EXPECT_EQ(r.status, expected[i].status);
        allPassed = allPassed && r.ran && r.out == expected[i].out && r.status == expected[i].status;
    }
    if (allPassed)
        fs::remove_all(work);
    else
        ADD_FAILURE() << "the boot's files are kept in " << work;
}

INSTANTIATE_TEST_SUITE_P(Machines, LinuxGuest, testing::Values("pc", "q35"));

}  // namespace

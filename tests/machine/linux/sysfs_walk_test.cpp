// The Linux layer over fake sysfs trees: the walk over the listed functions,
// the refusals before any register is touched, and the registers through the
// functions' resource files (a regular file stands in for each region, so the
// layer's own mmap and pread/pwrite reach it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "platform/phys_window.h"
#include "tests/machine/linux/child_run.h"
#include "tests/machine/linux/fake_sysfs.h"

namespace {

namespace fs = std::filesystem;

const uint32_t MEM_BASE = 0xFE900000;
const uint16_t IO_BASE = 0xE000;

class LinuxLayer : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/tvn-linux-layer-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        sysfs_ = std::make_unique<FakeSysfs>(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void AddIoAdapter(const std::string& name, std::string driver = "") {
        sysfs_->Add({name, ConfigSpace(0x1E5A, 0x4100, IO_BASE | 1), {{2, IO_BASE, 0x100, true}}, driver});
    }
    void AddMemoryAdapter(const std::string& name, uint64_t fileSize = 0x10000) {
        sysfs_->Add({name, ConfigSpace(0x1E5A, 0x4120, MEM_BASE), {{2, MEM_BASE, 0x10000, false}}, ""});
        fs::resize_file(sysfs_->FunctionDir(name) / "resource2", fileSize);
    }
    ChildRun Run(const std::function<void()>& body) { return RunInChild(root_.string(), body); }
    std::vector<uint8_t> Region(const std::string& name) {
        std::ifstream in(sysfs_->FunctionDir(name) / "resource2", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root_;
    std::unique_ptr<FakeSysfs> sysfs_;
};

// Prints the answers of find-device for indices 0 to 3 of 1E5A/4100.
void PrintFinds() {
    for (uint16_t index = 0; index < 4; ++index) {
        PciBiosRegs regs{};
        MachPciFindDevice(0x1E5A, 0x4100, index, &regs);
        std::printf("%u:%02X", regs.carry, regs.ah);
        if (!regs.carry) std::printf(" %02X/%02X", regs.bh, regs.bl);
        std::printf("\n");
    }
}

TEST_F(LinuxLayer, WalkNumbersDomainZeroFunctionsByBusDeviceFunction) {
    AddIoAdapter("0000:03:00.0");
    sysfs_->Add({"0000:00:1c.0", ConfigSpace(0x8086, 0x1234, 0, true), {}, "pcieport"});
    AddIoAdapter("0000:00:1c.5");  // behind a multi-function device 0x1C
    AddIoAdapter("0000:00:04.0");
    AddIoAdapter("0001:00:02.0");  // another domain: not the PCI BIOS's
    fs::create_directories(sysfs_->FunctionDir("0000:00:1F.0"));  // not a kernel name
    const ChildRun run = Run([] {
        PrintFinds();
        PciBiosRegs regs{};
        MachPciReadConfigWord(0x0300, 0x18, &regs);
        std::printf("bar %u %04X\n", regs.carry, regs.cx);
        MachPciReadConfigWord(0x0500, 0x00, &regs);
        std::printf("absent %u %04X\n", regs.carry, regs.cx);
    });
    EXPECT_EQ(run.out, "0:00 00/20\n0:00 00/E5\n0:00 03/00\n1:86\nbar 0 E001\nabsent 0 FFFF\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(LinuxLayer, RefusalsBeforeAnyRegisterIsTouched) {
    struct Case {
        const char* name;
        std::function<void(FakeSysfs&)> arrange;
        std::string line;
    };
    const Case cases[] = {
        {"configuration space of a user's read",
         [](FakeSysfs& s) { s.Add({"0000:00:03.0", std::vector<uint8_t>(64, 0x11), {}, ""}); },
         "Error: the configuration space of 0000:00:03.0 reads only 64 bytes; run tvnprog-linux as root\n"},
        {"a FIFO in place of config",
         [](FakeSysfs& s) {
             fs::create_directories(s.FunctionDir("0000:00:03.0"));
             mkfifo((s.FunctionDir("0000:00:03.0") / "config").c_str(), 0644);
         },
         "Error: cannot read /sys/bus/pci/devices/0000:00:03.0/config: Invalid argument\n"},
        {"lockdown integrity", [](FakeSysfs& s) { s.SetLockdown("none [integrity] confidentiality\n"); },
         "Error: the kernel is locked down (integrity), which blocks port and BAR access; turn Secure Boot off in "
         "the firmware setup, boot without lockdown and run again\n"},
        {"lockdown confidentiality", [](FakeSysfs& s) { s.SetLockdown("none integrity [confidentiality]\n"); },
         "Error: the kernel is locked down (confidentiality), which blocks port and BAR access; turn Secure Boot "
         "off in the firmware setup, boot without lockdown and run again\n"},
        {"no list of functions", [](FakeSysfs& s) { fs::remove_all(s.root() / "sys/bus"); },
         "Error: cannot read /sys/bus/pci/devices: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange(*sysfs_);
        const ChildRun run = Run(PrintFinds);
        EXPECT_EQ(run.out, c.line);
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(LinuxLayer, LockdownNoneAndNoLockdownFileLetTheWalkRun) {
    AddIoAdapter("0000:01:00.0");
    for (const char* text : {static_cast<const char*>("[none] integrity confidentiality\n"), static_cast<const char*>(nullptr)}) {
        if (text) sysfs_->SetLockdown(text);
        const ChildRun run = Run(PrintFinds);
        EXPECT_EQ(run.out, "0:00 01/00\n1:86\n1:86\n1:86\n");
        EXPECT_EQ(run.status, 0);
        fs::remove(root_ / "sys/kernel/security/lockdown");
    }
}

TEST_F(LinuxLayer, NotRootIsRefused) {
    AddIoAdapter("0000:01:00.0");
    const ChildRun run = Run([] {
        if (setuid(65534) != 0) std::printf("setuid failed\n");
        PrintFinds();
    });
    EXPECT_EQ(run.out, "Error: tvnprog-linux must run as root (CAP_SYS_RAWIO): sudo ./tvnprog-linux ...\n");
    EXPECT_EQ(run.status, 1);
}

TEST_F(LinuxLayer, MemoryRegionIsMappedAndReachedDwordByDword) {
    AddMemoryAdapter("0000:02:00.0");
    const ChildRun run = Run([] {
        g_PhysBase = MEM_BASE;
        g_PhysOffset = 0xC808;
        MachWindowWriteD(0x12345678);
        g_PhysOffset = 0xFFFC;  // the last dword of the region
        MachWindowWriteD(0xCAFEF00D);
        g_PhysOffset = 0xC808;
        std::printf("%08X\n", MachWindowReadD());
    });
    EXPECT_EQ(run.out, "12345678\n");
    EXPECT_EQ(run.status, 0);
    const std::vector<uint8_t> region = Region("0000:02:00.0");
    ASSERT_EQ(region.size(), 0x10000u);
    EXPECT_EQ(std::vector<uint8_t>(region.begin() + 0xC808, region.begin() + 0xC80C),
              (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(region[0xFFFF], 0xCA);
}

TEST_F(LinuxLayer, AccessesNoRegionHoldsOrWhoseFileIsNotTheRegionAreRefused) {
    struct Case {
        const char* name;
        uint64_t fileSize;
        uint32_t offset;
        std::string line;
    };
    const Case cases[] = {
        {"past the region", 0x10000, 0x10000, "Error: the address FE910000 is in no memory region of a PCI function\n"},
        {"across its end", 0x10000, 0xFFFE, "Error: the address FE90FFFE is in no memory region of a PCI function\n"},
        {"a file shorter than the region", 0x1000, 0xC800,
         "Error: /sys/bus/pci/devices/0000:02:00.0/resource2 is not the 65536-byte region the resource listing "
         "gives\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddMemoryAdapter("0000:02:00.0", c.fileSize);
        const uint32_t offset = c.offset;
        const ChildRun run = Run([offset] {
            g_PhysBase = MEM_BASE;
            g_PhysOffset = offset;
            MachWindowReadD();
            std::printf("read\n");
        });
        EXPECT_EQ(run.out, c.line);
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(LinuxLayer, PortsGoThroughTheIoResourceFile) {
    AddIoAdapter("0000:01:00.0");
    const ChildRun run = Run([] {
        MachOutD(IO_BASE + 0x14, 0xABD00000);
        std::printf("%08X %02X\n", MachInD(IO_BASE + 0x14), MachInB(IO_BASE + 0x17));
        MachInD(0x0CF8);
    });
    EXPECT_EQ(run.out, "ABD00000 AB\nError: the port 0CF8 is in no I/O region of a PCI function\n");
    EXPECT_EQ(run.status, 1);
    const std::vector<uint8_t> region = Region("0000:01:00.0");
    EXPECT_EQ(region[0x17], 0xAB);
}

TEST_F(LinuxLayer, BoundDriverIsNamedAndItsRegionLeftAlone) {
    AddIoAdapter("0000:01:00.0", "tvnsas");
    const ChildRun run = Run([] {
        PrintFinds();  // the walk reads configuration space only: allowed
        MachOutD(IO_BASE + 0x10, 0x20000000);
    });
    EXPECT_EQ(run.out,
              "0:00 01/00\n1:86\n1:86\n1:86\nError: 0000:01:00.0 is in use by the kernel driver tvnsas; unbind it "
              "first: echo 0000:01:00.0 > /sys/bus/pci/drivers/tvnsas/unbind\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Region("0000:01:00.0"), std::vector<uint8_t>(0x100, 0));
}

}  // namespace

/*
 * Builds the directory tree and writes the files that stand in for sysfs under one root. The
 * constructor makes the directories that SetLockdown and Add rely on; Add then turns one
 * function's description into its own directory, taking config bytes such as those ConfigSpace
 * makes.
 */
#include "tests/machine/linux/fake_sysfs.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

std::vector<uint8_t> ConfigSpace(uint16_t vendor, uint16_t device, uint32_t bar2, bool multiFunction) {
    std::vector<uint8_t> config(256, 0);
    // Stores the value low byte first, as PCI configuration space has it: a bar2 of FE900000h puts
    // 00 00 90 FE at 18h to 1Bh.
    const auto put = [&](size_t at, uint32_t value, unsigned bytes) {
        for (unsigned i = 0; i < bytes; ++i) config[at + i] = uint8_t(value >> 8 * i);
    };
    put(0x00, vendor, 2);
    put(0x02, device, 2);
    put(0x08, 0x01070001, 4);  // class 0107h (SAS), revision 1
    config[0x0E] = multiFunction ? 0x80 : 0x00;
    put(0x18, bar2, 4);
    return config;
}

FakeSysfs::FakeSysfs(const fs::path& root) : root_(root) {
    fs::create_directories(root_ / "sys/bus/pci/devices");
    fs::create_directories(root_ / "sys/kernel/security");
}

fs::path FakeSysfs::FunctionDir(const std::string& name) const { return root_ / "sys/bus/pci/devices" / name; }

void FakeSysfs::Add(const FakeFunction& function) {
    const fs::path dir = FunctionDir(function.name);
    fs::create_directories(dir);
    std::ofstream(dir / "config", std::ios::binary)
        .write(reinterpret_cast<const char*>(function.config.data()), std::streamsize(function.config.size()));
    std::string listing;
    for (unsigned line = 0; line < 13; ++line) {
        uint64_t start = 0, end = 0, flags = 0;
        for (const FakeBar& bar : function.bars) {
            if (bar.index != line) continue;
            start = bar.start;
            // The end address is inclusive: start FE900000h with size 10000h ends at FE90FFFFh.
            // Lines without a matching BAR stay all zero.
            end = bar.start + bar.size - 1;
            flags = bar.io ? 0x40101 : 0x40200;
        }
        char text[64];
        std::snprintf(text, sizeof text, "0x%016llx 0x%016llx 0x%016llx\n", (unsigned long long)start,
                      (unsigned long long)end, (unsigned long long)flags);
        listing += text;
    }
    std::ofstream(dir / "resource") << listing;
    for (const FakeBar& bar : function.bars) {
        const fs::path file = dir / ("resource" + std::to_string(bar.index));
        // Creates the empty file first, since resize_file needs an existing one; the resize then
        // gives it the BAR's length without writing data.
        std::ofstream{file};
        fs::resize_file(file, bar.size);
    }
    if (!function.driver.empty()) {
        fs::create_directories(root_ / "sys/bus/pci/drivers" / function.driver);
        fs::create_symlink("../../../bus/pci/drivers/" + function.driver, dir / "driver");
    }
}

void FakeSysfs::SetLockdown(const std::string& text) {
    std::ofstream(root_ / "sys/kernel/security/lockdown") << text;
}

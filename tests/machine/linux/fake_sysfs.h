// A fake of the kernel's files that the Linux layer reads, in a directory of
// its own: sys/bus/pci/devices/DDDD:BB:DD.F with config, resource, resourceN
// and a driver link, and sys/kernel/security/lockdown. The layer is pointed at
// it with UseFakeSystemRootForTests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FakeBar {
    unsigned index = 2;
    uint64_t start = 0, size = 0;
    bool io = false;
};

struct FakeFunction {
    std::string name;  // "0000:01:00.0"
    std::vector<uint8_t> config;  // written as it is: 256 bytes as root sees it, 64 for a user
    std::vector<FakeBar> bars;
    std::string driver;  // a bound driver's name, or empty
};

// 256 bytes of configuration space with these IDs and BAR2.
std::vector<uint8_t> ConfigSpace(uint16_t vendor, uint16_t device, uint32_t bar2 = 0, bool multiFunction = false);

class FakeSysfs {
public:
    explicit FakeSysfs(const std::filesystem::path& root);
    void Add(const FakeFunction& function);
    void SetLockdown(const std::string& text);
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path FunctionDir(const std::string& name) const;

private:
    std::filesystem::path root_;
};

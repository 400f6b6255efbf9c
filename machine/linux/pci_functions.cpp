#include "machine/linux/pci_functions.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/linux/kernel_files.h"
#include "machine/linux/refusal.h"

namespace {

const char DEVICES[] = "/sys/bus/pci/devices";

LinuxPciFunction g_Functions[MAX_PCI_FUNCTIONS];
unsigned g_Count;
bool g_Loaded;

void ReadConfig(LinuxPciFunction& f) {
    char path[128];
    std::snprintf(path, sizeof path, "%s/%.12s/config", DEVICES, f.name);
    std::size_t length = 0;
    if (!ReadKernelFile(path, reinterpret_cast<char*>(f.config), sizeof f.config, &length))
        Refuse("cannot read %s: %s", path, std::strerror(errno));
    if (length < sizeof f.config)
        Refuse("the configuration space of %s reads only %zu bytes; run tvnprog-linux as root", f.name, length);
}

void ReadBars(LinuxPciFunction& f) {
    char path[128], text[1024];
    std::snprintf(path, sizeof path, "%s/%.12s/resource", DEVICES, f.name);
    std::size_t length = 0;
    f.barsKnown = ReadKernelFile(path, text, sizeof text, &length) && ParseResources(text, length, f.bars);
}

bool Before(const LinuxPciFunction& a, const LinuxPciFunction& b) {
    return a.bus != b.bus ? a.bus < b.bus : a.devFunc < b.devFunc;
}

const LinuxPciFunction* Find(uint8_t bus, uint8_t devFunc) {
    LinuxPciFunction key{};
    key.bus = bus;
    key.devFunc = devFunc;
    const LinuxPciFunction* end = g_Functions + g_Count;
    const LinuxPciFunction* at = std::lower_bound(static_cast<const LinuxPciFunction*>(g_Functions), end, key, Before);
    return at != end && at->bus == bus && at->devFunc == devFunc ? at : nullptr;
}

unsigned OneSource() {
    LoadPciFunctions();
    return 1;
}

void EveryBus(unsigned, uint8_t* first, uint8_t* last) {
    *first = 0;
    *last = 255;
}

bool ReadDword(unsigned, uint8_t bus, uint8_t devFunc, uint8_t offset, uint32_t* value) {
    const LinuxPciFunction* f = Find(bus, devFunc);
    if (!f) {
        *value = 0xFFFFFFFF;
        return true;
    }
    const uint8_t* c = f->config + (offset & 0xFC);
    *value = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    return true;
}

}  // namespace

const PciConfigSpace g_SysfsConfigSpace = {OneSource, EveryBus, ReadDword};

void LoadPciFunctions() {
    if (g_Loaded) return;
    char path[512];
    KernelPath(path, sizeof path, DEVICES);
    DIR* dir = opendir(path);
    if (!dir) Refuse("cannot read %s: %s", DEVICES, std::strerror(errno));
    while (const dirent* entry = readdir(dir)) {
        uint16_t domain;
        uint8_t bus, devFunc;
        if (!ParseFunctionName(entry->d_name, &domain, &bus, &devFunc) || domain != 0) continue;
        if (g_Count == MAX_PCI_FUNCTIONS) Refuse("more than %u PCI functions in %s", MAX_PCI_FUNCTIONS, DEVICES);
        LinuxPciFunction& f = g_Functions[g_Count++];
        std::snprintf(f.name, sizeof f.name, "%.12s", entry->d_name);  // the name parsed is 12 characters
        f.bus = bus;
        f.devFunc = devFunc;
    }
    closedir(dir);
    std::sort(g_Functions, g_Functions + g_Count, Before);
    for (unsigned i = 0; i < g_Count; ++i) {
        ReadConfig(g_Functions[i]);
        ReadBars(g_Functions[i]);
    }
    g_Loaded = true;
}

unsigned PciFunctionCount() { return g_Count; }

const LinuxPciFunction& PciFunctionAt(unsigned index) { return g_Functions[index]; }

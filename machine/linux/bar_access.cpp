#include "machine/linux/bar_access.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/linux/access_checks.h"
#include "machine/linux/kernel_files.h"
#include "machine/linux/lowest_primitives.h"
#include "machine/linux/pci_functions.h"
#include "machine/linux/refusal.h"

namespace {

// A resource opened for the run.
struct OpenResource {
    uint64_t start, end, flags;
    int fd;                     // the I/O kind's file
    volatile uint8_t* mapping;  // the memory kind's mapping of the whole region
};

const unsigned MAX_OPEN_RESOURCES = 16;
OpenResource g_Open[MAX_OPEN_RESOURCES];
unsigned g_OpenCount;

bool Holds(uint64_t start, uint64_t end, uint64_t address, unsigned width) {
    return address >= start && address + width - 1 <= end;
}

const OpenResource& Open(const LinuxPciFunction& function, unsigned bar) {
    const PciResource& region = function.bars[bar];
    CheckNoDriverBound(function);
    if (g_OpenCount == MAX_OPEN_RESOURCES) Refuse("more than %u PCI regions in use", MAX_OPEN_RESOURCES);
    char relative[128], path[512];
    std::snprintf(relative, sizeof relative, "/sys/bus/pci/devices/%s/resource%u", function.name, bar);
    KernelPath(path, sizeof path, relative);
    const int fd = open(path, O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) Refuse("cannot open %s: %s", relative, std::strerror(errno));
    struct stat st {};
    const uint64_t size = region.end - region.start + 1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != size)
        Refuse("%s is not the %llu-byte region the resource listing gives", relative, (unsigned long long)size);
    OpenResource& r = g_Open[g_OpenCount];
    r = OpenResource{region.start, region.end, region.flags, fd, nullptr};
    if (region.flags & RESOURCE_MEM) {
        void* mapping = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapping == MAP_FAILED) Refuse("cannot map %s: %s", relative, std::strerror(errno));
        close(fd);
        r.fd = -1;
        r.mapping = static_cast<volatile uint8_t*>(mapping);
    }
    return g_Open[g_OpenCount++];
}

// The open resource of KIND holding WIDTH bytes at ADDRESS, opened at its first use.
const OpenResource& ResourceFor(uint64_t kind, uint64_t address, unsigned width) {
    for (unsigned i = 0; i < g_OpenCount; ++i)
        if ((g_Open[i].flags & kind) && Holds(g_Open[i].start, g_Open[i].end, address, width)) return g_Open[i];
    LoadPciFunctions();
    for (unsigned i = 0; i < PciFunctionCount(); ++i) {
        const LinuxPciFunction& f = PciFunctionAt(i);
        if (!f.barsKnown) continue;
        for (unsigned bar = 0; bar < PCI_BARS; ++bar)
            if ((f.bars[bar].flags & kind) && Holds(f.bars[bar].start, f.bars[bar].end, address, width))
                return Open(f, bar);
    }
    if (kind == RESOURCE_MEM) Refuse("the address %08llX is in no memory region of a PCI function", (unsigned long long)address);
    Refuse("the port %04llX is in no I/O region of a PCI function", (unsigned long long)address);
}

volatile uint32_t* DwordAt(const OpenResource& r, uint32_t physical) {
    return reinterpret_cast<volatile uint32_t*>(r.mapping + (physical - r.start));
}

}  // namespace

uint32_t BarReadD(uint32_t physical) {
    const OpenResource& r = ResourceFor(RESOURCE_MEM, physical, 4);
    return g_LinuxPrimitives.load(DwordAt(r, physical), physical);
}

void BarWriteD(uint32_t physical, uint32_t value) {
    const OpenResource& r = ResourceFor(RESOURCE_MEM, physical, 4);
    g_LinuxPrimitives.store(DwordAt(r, physical), physical, value);
}

uint32_t PortRead(uint16_t port, unsigned width) {
    const OpenResource& r = ResourceFor(RESOURCE_IO, port, width);
    uint32_t value = 0;
    if (!g_LinuxPrimitives.portRead(r.fd, port - r.start, port, width, &value))
        Refuse("cannot read the port %04X: %s", port, std::strerror(errno));
    return value;
}

void PortWrite(uint16_t port, unsigned width, uint32_t value) {
    const OpenResource& r = ResourceFor(RESOURCE_IO, port, width);
    if (!g_LinuxPrimitives.portWrite(r.fd, port - r.start, port, width, value))
        Refuse("cannot write the port %04X: %s", port, std::strerror(errno));
}

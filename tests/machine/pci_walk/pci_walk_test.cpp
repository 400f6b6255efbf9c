// The shared PCI walk over several sources: the order it numbers functions in,
// the source it reports, the multi-function bit, searches by class code and
// the configuration-word read with the BIOS's status codes.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "machine/pci_walk.h"

namespace {

struct Source {
    uint8_t firstBus, lastBus;
    // bus, devFunc -> the dwords of configuration space from 00h
    std::map<std::pair<unsigned, unsigned>, std::vector<uint32_t>> functions;
    std::vector<std::pair<unsigned, unsigned>> unreadable;  // reads there fail
};

std::vector<Source> g_sources;

unsigned Count() { return unsigned(g_sources.size()); }

void Buses(unsigned source, uint8_t* first, uint8_t* last) {
    *first = g_sources.at(source).firstBus;
    *last = g_sources.at(source).lastBus;
}

bool Read(unsigned source, uint8_t bus, uint8_t devFunc, uint8_t offset, uint32_t* value) {
    const Source& s = g_sources.at(source);
    EXPECT_EQ(offset % 4, 0);
    EXPECT_GE(bus, s.firstBus);
    EXPECT_LE(bus, s.lastBus);
    for (const auto& at : s.unreadable)
        if (at == std::pair<unsigned, unsigned>{bus, devFunc}) return false;
    auto f = s.functions.find({bus, devFunc});
    *value = f == s.functions.end() ? 0xFFFFFFFF : f->second.at(offset / 4);
    return true;
}

const PciConfigSpace SPACE = {Count, Buses, Read};

void Add(unsigned source, unsigned bus, unsigned device, unsigned function, uint16_t vendor, uint16_t id,
         uint32_t classCode = 0x010700, bool multiFunction = false) {
    std::vector<uint32_t> config(64, 0);
    config[0] = uint32_t(id) << 16 | vendor;
    config[2] = classCode << 8 | 0x01;  // revision 1
    config[3] = multiFunction ? 0x00800000 : 0;
    g_sources.at(source).functions[{bus, device << 3 | function}] = config;
}

struct Found {
    uint8_t status;
    unsigned source;
    uint8_t bus, devFunc;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << std::hex << "status " << int(f.status) << " source " << f.source << " bus " << int(f.bus) << " devFunc "
        << int(f.devFunc);
}

Found Of(const PciFound& f) {
    return f.status ? Found{f.status, 0, 0, 0} : Found{f.status, f.source, f.bus, f.devFunc};
}

class SharedPciWalk : public testing::Test {
protected:
    void SetUp() override {
        g_sources = {Source{0, 3, {}, {}}, Source{8, 9, {}, {}}};
        Add(1, 8, 0, 0, 0x1E5A, 0x4100);               // second source: after all of the first
        Add(0, 2, 1, 0, 0x1E5A, 0x4100, 0x010700);     // bus 2 after bus 0
        Add(0, 0, 3, 0, 0x8086, 0x1234, 0x060400, true);
        Add(0, 0, 3, 4, 0x1E5A, 0x4100, 0x010400);
        Add(0, 0, 5, 0, 0x1E5A, 0x4100);               // single-function: function 1 is not looked at
        Add(0, 0, 5, 1, 0x1E5A, 0x4100);
        Add(0, 0, 9, 2, 0x1E5A, 0x4100);               // no function 0: nothing behind it
    }
    void TearDown() override { g_sources.clear(); }
};

TEST_F(SharedPciWalk, FindsByIdsInSourceBusDeviceFunctionOrder) {
    const std::vector<Found> expected = {
        {0, 0, 0, 3 << 3 | 4}, {0, 0, 0, 5 << 3}, {0, 0, 2, 1 << 3}, {0, 1, 8, 0}, {0x86, 0, 0, 0}};
    for (uint16_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Of(PciFindDevice(SPACE, 0x1E5A, 0x4100, i)), expected[i]) << "index " << i;
    EXPECT_EQ(Of(PciFindDevice(SPACE, 0x1E5A, 0x4101, 0)), (Found{0x86, 0, 0, 0}));
    EXPECT_EQ(Of(PciFindDevice(SPACE, 0xFFFF, 0x4100, 0)), (Found{0x83, 0, 0, 0}));
}

TEST_F(SharedPciWalk, FindsByClassCode) {
    EXPECT_EQ(Of(PciFindClass(SPACE, 0x060400, 0)), (Found{0, 0, 0, 3 << 3}));
    EXPECT_EQ(Of(PciFindClass(SPACE, 0x010700, 0)), (Found{0, 0, 0, 5 << 3}));
    EXPECT_EQ(Of(PciFindClass(SPACE, 0x010700, 2)), (Found{0, 1, 8, 0}));
    EXPECT_EQ(Of(PciFindClass(SPACE, 0x010400, 1)), (Found{0x86, 0, 0, 0}));
}

TEST_F(SharedPciWalk, UnreadableFunctionCountsAsAbsentAndNoSourceFindsNothing) {
    g_sources[0].unreadable.push_back({0, 3 << 3});  // function 0 unreadable hides its functions
    EXPECT_EQ(Of(PciFindDevice(SPACE, 0x1E5A, 0x4100, 0)), (Found{0, 0, 0, 5 << 3}));
    g_sources.clear();
    EXPECT_EQ(Of(PciFindDevice(SPACE, 0x1E5A, 0x4100, 0)), (Found{0x86, 0, 0, 0}));
}

TEST_F(SharedPciWalk, ConfigurationWordsAsTheBiosGivesThem) {
    struct Case {
        unsigned source;
        uint16_t busDevFunc, offset;
        uint8_t carry, ah;
        uint16_t cx;
    };
    const Case cases[] = {
        {0, 0 << 8 | 3 << 3 | 4, 0, 0, 0, 0x1E5A},
        {0, 0 << 8 | 3 << 3 | 4, 2, 0, 0, 0x4100},
        {0, 0 << 8 | 3 << 3 | 4, 0x0A, 0, 0, 0x0104},
        {0, 0 << 8 | 3 << 3 | 4, 3, 1, 0x87, 0xFFFF},
        {0, 0 << 8 | 3 << 3 | 4, 0x100, 1, 0x87, 0xFFFF},
        {0, 1 << 8, 0, 0, 0, 0xFFFF},  // nothing there
        {1, 8 << 8, 2, 0, 0, 0x4100},
        {PCI_NO_SOURCE, 8 << 8, 2, 0, 0, 0xFFFF},
        {0, 0 << 8 | 5 << 3, 0, 1, 0x87, 0xFFFF},  // the read failed
    };
    g_sources[0].unreadable.push_back({0, 5 << 3});
    for (const Case& c : cases) {
        PciBiosRegs regs{0xEE, 0xEE, 0xEE, 0xEE, 0xEEEE};
        PciReadConfigWord(SPACE, c.source, c.busDevFunc, c.offset, &regs);
        EXPECT_EQ(regs.carry, c.carry) << std::hex << c.busDevFunc << " " << c.offset;
        EXPECT_EQ(regs.ah, c.ah) << std::hex << c.busDevFunc << " " << c.offset;
        EXPECT_EQ(regs.cx, c.cx) << std::hex << c.busDevFunc << " " << c.offset;
    }
}

}  // namespace

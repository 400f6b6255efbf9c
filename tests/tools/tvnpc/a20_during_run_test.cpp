// The A20 gate as the DOS program drives it on the emulated PC: found off, on
// through the 8042 (or through port 0x92 when the 8042's output does not reach
// the line) for every access to an adapter's registers, off again after exit.
#include <string>

#include "sim/adapter.h"
#include "tests/tools/tvnpc/pc_fixture.h"

namespace {

// Stands in front of the adapters on both buses: notes the gate at every
// register access and passes the access on to the adapter that claims it.
class A20Witness : public sim::PortDevice, public sim::MemoryDevice {
public:
    explicit A20Witness(const sim::Machine& machine) : machine_(machine) {}

    struct Seen {
        bool line, portA;
    };
    std::vector<Seen> seen;

    bool claimsPort(uint16_t port) const override { return portOwner(port); }
    uint32_t readPort(uint16_t port, unsigned width) override { return note(), portOwner(port)->readPort(port, width); }
    void writePort(uint16_t port, unsigned width, uint32_t value) override {
        note();
        portOwner(port)->writePort(port, width, value);
    }
    bool claimsAddress(uint32_t address) const override { return memoryOwner(address); }
    uint32_t readMemory(uint32_t address, unsigned width) override {
        return note(), memoryOwner(address)->readMemory(address, width);
    }
    void writeMemory(uint32_t address, unsigned width, uint32_t value) override {
        note();
        memoryOwner(address)->writeMemory(address, width, value);
    }

private:
    void note() { seen.push_back({machine_.a20.line(), machine_.a20.portA}); }
    sim::PortDevice* portOwner(uint16_t port) const {
        for (sim::Adapter* a : machine_.adapters)
            if (auto* d = dynamic_cast<sim::PortDevice*>(a); d && d->claimsPort(port)) return d;
        return nullptr;
    }
    sim::MemoryDevice* memoryOwner(uint32_t address) const {
        for (sim::Adapter* a : machine_.adapters)
            if (auto* d = dynamic_cast<sim::MemoryDevice*>(a); d && d->claimsAddress(address)) return d;
        return nullptr;
    }
    const sim::Machine& machine_;
};

struct GateCase {
    const char* name;
    bool controllerEffective;
    const char* adapter;    // the /c value
    const char* current;    // the "Current:" line the identified part gives
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class A20DuringRunTest : public PcTest, public testing::WithParamInterface<GateCase> {};

TEST_P(A20DuringRunTest, OnForEveryAdapterAccessAndOffAfterExit) {
    const GateCase& c = GetParam();
    A20Witness& witness = machine_.add(std::make_unique<A20Witness>(machine_));
    AddDefaultAdapters();
    machine_.a20.controllerEffective = c.controllerEffective;
    ASSERT_FALSE(machine_.a20.line());

    const PcResult result = RunTvnprog({"/c", c.adapter, "/t"});

    EXPECT_EQ(result.run.status, 0) << result.run.stopped;
    EXPECT_NE(result.out.find(c.current), std::string::npos) << result.out;
    ASSERT_FALSE(witness.seen.empty());
    for (const A20Witness::Seen& s : witness.seen) {
        ASSERT_TRUE(s.line);
        // Port 0x92 is touched only when the 8042's output does not reach the line.
        ASSERT_EQ(s.portA, !c.controllerEffective);
    }
    EXPECT_FALSE(machine_.a20.line());
    EXPECT_FALSE(machine_.a20.controllerOutput);
    EXPECT_FALSE(machine_.a20.portA);
    EXPECT_TRUE(machine_.protocolFaults.empty()) << machine_.protocolFaults.front();
}

INSTANTIATE_TEST_SUITE_P(
    Gates, A20DuringRunTest,
    testing::Values(GateCase{"IoKindThroughTheController", true, "0", "Current: Adapter#00  [AT25F2048]\r\n"},
                    GateCase{"MemoryKindThroughTheController", true, "1", "Current: Adapter#01  [PM25LD020C]\r\n"},
                    GateCase{"IoKindThroughPort92", false, "0", "Current: Adapter#00  [AT25F2048]\r\n"},
                    GateCase{"MemoryKindThroughPort92", false, "1", "Current: Adapter#01  [PM25LD020C]\r\n"}),
    [](const testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

}  // namespace

// A buffer that a DOS call names at FFFF:0010 is linear 0 while the line is
// off and the memory above 1 MiB while it is on, as for the processor itself.
TEST_F(PcTest, DosBufferAtOneMiBFollowsTheGate) {
    const std::vector<uint8_t> writeFfff0010 = {
        0xB8, 0xFF, 0xFF,  // mov ax, FFFFh
        0x8E, 0xD8,        // mov ds, ax
        0xBA, 0x10, 0x00,  // mov dx, 0010h
        0xB9, 0x04, 0x00,  // mov cx, 4
        0xBB, 0x01, 0x00,  // mov bx, 1 (standard output)
        0xB4, 0x40,        // mov ah, 40h
        0xCD, 0x21,        // int 21h
        0xB8, 0x00, 0x4C,  // mov ax, 4C00h
        0xCD, 0x21};       // int 21h
    const char high[] = "HIGH";
    std::copy(high, high + 4, machine_.ram.begin() + 0x100000);

    const PcResult wrapped = Run(writeFfff0010, {});
    EXPECT_EQ(wrapped.run.status, 0) << wrapped.run.stopped;
    EXPECT_EQ(wrapped.out, std::string("\x53\xFF\x00\xF0", 4));

    machine_.a20.portA = true;
    const PcResult above = Run(writeFfff0010, {});
    EXPECT_EQ(above.out, "HIGH");
}

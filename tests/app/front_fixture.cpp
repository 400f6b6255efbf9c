#include "tests/app/front_fixture.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/options.h"
#include "machine/bench/bench_machine.h"
#include "platform/a20_gate.h"
#include "platform/adapters.h"
#include "platform/phys_window.h"

const char* const BANNER =
    "=============================================================\n"
    "=  Copyright (c) 2011 Tavon Technology Corporation          =\n"
    "=  Tavon SAS Host Adapter Flash Utility, Version:  3.5      =\n"
    "=============================================================\n";

namespace {

// The system's globals start zeroed in a fresh process; runs in one test
// process start from the same state.
void ResetSystemGlobals() {
    std::memset(g_Adapters, 0, sizeof g_Adapters);
    g_AdapterCount = 0;
    g_CurAdapterIndex = 0;
    g_CurAdapter = &g_Adapters[0];
    g_IdOverride = IdOverride{};
    g_A20State = 0;
    g_PhysBase = 0;
    g_PhysOffset = 0;
}

}  // namespace

FrontTest::FrontTest()
    : kbc(machine.add(std::make_unique<sim::Kbc8042>(machine))),
      portA(machine.add(std::make_unique<sim::SystemControlPort>(machine))) {
    // Interrupt vectors at 0, something else at 1 MiB: the wrap test can tell.
    for (uint32_t i = 0; i < 8; ++i) {
        machine.ram[i] = uint8_t(0x10 + i);
        machine.ram[0x100000 + i] = uint8_t(0xA0 + i);
    }
    ResetSystemGlobals();
    BenchAttach(&machine);
}

FrontTest::~FrontTest() { BenchAttach(nullptr); }

MainRun FrontTest::Run(const std::vector<std::string>& words) {
    std::vector<std::string> storage{"tvnprog"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : storage) argv.push_back(w.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    const int status = TvnMain(int(storage.size()), argv.data());
    std::fflush(stdout);
    return {status, testing::internal::GetCapturedStdout()};
}

void FrontTest::AddPciFunction(uint16_t vendorId, uint16_t deviceId, uint8_t bus, uint8_t devFunc, uint32_t bar) {
    sim::PciFunction f;
    f.bus = bus;
    f.devFunc = devFunc;
    f.setIds(vendorId, deviceId);
    f.setBar2(bar);
    machine.pci.functions.push_back(f);
}

void FrontTest::SetA20Line(bool enabled) {
    machine.a20.controllerOutput = enabled;
    machine.a20.portA = false;
}

std::vector<sim::Access> FrontTest::PortAccesses(uint16_t port) const {
    std::vector<sim::Access> result;
    for (const sim::Access& a : machine.record.entries)
        if ((a.kind == sim::AccessKind::PortRead || a.kind == sim::AccessKind::PortWrite) && a.address == port)
            result.push_back(a);
    return result;
}

size_t FrontTest::FirstAccess(sim::AccessKind kind) const {
    const auto& e = machine.record.entries;
    for (size_t i = 0; i < e.size(); ++i)
        if (e[i].kind == kind) return i;
    return e.size();
}

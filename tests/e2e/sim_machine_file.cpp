/*
 * Turns a bench directory into the fixed-layout machine description and flash images that the
 * simulation driver takes. The bench JSON is parsed first, then checked for features the driver
 * lacks, and only a bench that passes has its adapters copied. A caller must look at the
 * unsupported text before using the rest, since an early return leaves no adapters and no images.
 */
#include "tests/e2e/sim_machine_file.h"

#include <fstream>
#include <iterator>

#include "sim/adapter.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/bench_json.h"

namespace fs = std::filesystem;

namespace {

uint32_t Optional(const std::optional<uint32_t>& value) { return value ? *value : SIM_NONE; }

// Presence is tested, not the value, so an optional holding 0 passes as 0 and only an empty one
// becomes SIM_NONE.
template <class T>
uint32_t Optional(const std::optional<T>& value) {
    return value ? uint32_t(*value) : SIM_NONE;
}

// The initializer is positional: its order must match the fields of SimFaults, and two swapped
// neighbours of the same type would still compile.
SimFaults FaultsOf(const sim::FlashFaults& f) {
    return SimFaults{f.noPart, Optional(f.identifier), f.goStuck, Optional(f.goStuckOpcode), f.alwaysBusy,
                     Optional(f.busyAfterOpcode), f.latchNeverSets, f.stuckProtection, Optional(f.readFlipAt),
                     Optional(f.eraseDeadSector), Optional(f.programDeadAt)};
}

}  // namespace

SimMachineFiles SimMachineOfBench(const fs::path& benchDir) {
    SimMachineFiles files;
    std::ifstream in(benchDir / "bench.json", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const benchdir::ParsedBench parsed = benchdir::ParseBenchJson(text, benchDir / "bench.json");
    if (!parsed.bench) {
        files.unsupported = parsed.error;
        return files;
    }
    const sim::Machine& machine = parsed.bench->machine;
    // A later check overwrites the reason of an earlier one, so the last one that applies is
    // reported.
    if (machine.virtual8086) files.unsupported = "a processor in virtual-8086 mode";
    if (machine.adapters.size() > SIM_MAX_ADAPTERS) files.unsupported = "more adapters than the driver holds";
    if (parsed.bench->trace) files.unsupported = "the register trace";
    files.machine.magic = SIM_MACHINE_MAGIC;
    // Without a PCI BIOS the DOS program finds nothing; UEFI has none to lack.
    if (!machine.pci.present) files.unsupported = "a machine without a PCI BIOS";
    if (!files.unsupported.empty()) return files;
    for (const sim::Adapter* adapter : machine.adapters) {
        const sim::AdapterSpec& setup = adapter->adapterSpec;
        SimAdapter& a = files.machine.adapters[files.machine.adapterCount++];
        a.kind = setup.kind == sim::ControllerKind::Io ? SIM_IO : SIM_MEMORY;
        a.vendorId = setup.vendorId;
        a.deviceId = setup.deviceId;
        a.chip = uint32_t(setup.chip);
        a.bridge = 0;
        a.bus = setup.bus;
        a.devFunc = setup.devFunc;
        a.bar = setup.bar;
        a.flashStatus = adapter->flash.status;
        a.completionReads = adapter->completionReads;
        a.busyReads = adapter->flash.busyStatusReads;
        a.faults = FaultsOf(adapter->flash.faults);
        // The number of images stored so far is the index of the current adapter, which keeps
        // flash[i] paired with adapters[i].
        Bytes image = ReadBytes(benchdir::ImagePath(benchDir, files.flash.size()));
        // A shorter image is padded with 0xFF, the erased state of flash, and a longer one is cut
        // to the part's size.
        image.resize(SIM_FLASH_BYTES, 0xFF);
        files.flash.push_back(image);
    }
    return files;
}

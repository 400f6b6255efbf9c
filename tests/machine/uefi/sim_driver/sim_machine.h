// The machine that TVNSIM.EFI, the tests' boot-service driver, simulates
// under real firmware, as the host test writes it into machine.bin and
// TVNSIMCTL.EFI hands it to the driver; and what the driver reports back
// (report.bin). Plain little-endian structs, read and written whole on both
// sides.
//
// Freestanding: <stdint.h> only.
#pragma once

#include <stdint.h>

const uint32_t SIM_MACHINE_MAGIC = 0x4D4E5654;  // "TVNM"
const uint32_t SIM_REPORT_MAGIC = 0x52535654;   // "TVSR"
const unsigned SIM_MAX_ADAPTERS = 8;
const unsigned SIM_MAX_BRIDGES = 24;  // root bridges the driver adds
const uint32_t SIM_FLASH_BYTES = 0x40000;
const uint32_t SIM_NONE = 0xFFFFFFFF;  // an optional field left out

enum SimKind : uint32_t {
    SIM_IO = 0,      // the I/O-kind controller behind its I/O BAR
    SIM_MEMORY = 1,  // the memory-kind controller behind its memory BAR
    SIM_PLAIN = 2,   // a PCI function with these IDs and no controller
};

// The flash parts by the type code of the program's chip table.
enum SimChip : uint32_t { SIM_AT25F2048 = 1, SIM_WINBOND = 3, SIM_PM25LV020 = 5, SIM_PM25LD020C = 6 };

// The bench's faults (sim/adapter.h's FlashFaults); SIM_NONE or 0 is no fault.
struct SimFaults {
    uint32_t noPart;
    uint32_t identifier;
    uint32_t goStuck;
    uint32_t goStuckOpcode;
    uint32_t alwaysBusy;
    uint32_t busyAfterOpcode;
    uint32_t latchNeverSets;
    uint32_t stuckProtection;
    uint32_t readFlipAt;
    uint32_t eraseDeadSector;
    uint32_t programDeadAt;
};

struct SimAdapter {
    uint32_t kind;  // SimKind
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t chip;  // SimChip
    // The root bridge it sits behind: 0 the firmware's first, N the driver's
    // added bridge N - 1.
    uint32_t bridge;
    uint32_t bus;
    uint32_t devFunc;
    uint32_t multiFunction;  // the header type's multi-function bit
    uint32_t bar;            // the base address register at configuration offset 0x18
    uint32_t flashStatus;    // the part's status register at start
    uint32_t completionReads;
    uint32_t busyReads;  // status reads a program, erase or status write stays busy
    // A sector or chip erase also keeps the part busy this long in real time
    // (0: status reads only).
    uint32_t eraseMicroseconds;
    SimFaults faults;
};

struct SimBridge {
    uint32_t segment;
    uint32_t firstBus;
    uint32_t lastBus;
};

struct SimMachine {
    uint32_t magic;
    // Each root bridge answers Io and Mem accesses only inside its own
    // apertures (EFI_INVALID_PARAMETER elsewhere), as EDK2's driver does on a
    // platform whose bridges have apertures of their own; 0: one shared
    // aperture, as OVMF gives.
    uint32_t ownApertures;
    uint32_t bridgeCount;   // bridges the driver adds after the firmware's
    uint32_t adapterCount;
    SimBridge bridges[SIM_MAX_BRIDGES];
    SimAdapter adapters[SIM_MAX_ADAPTERS];
};

struct SimReport {
    uint32_t magic;
    uint32_t adapterCount;      // the flash contents that came back
    uint32_t protocolFaults;    // breaks of the register protocol, as the simulator counts them
    uint32_t refusedAccesses;   // Io and Mem accesses refused outside a bridge's apertures
    uint32_t busyStatusReads;   // status reads answered busy while a part's real-time busy lasted
    uint32_t flashStatus[SIM_MAX_ADAPTERS];  // each part's status register at the end
    char firstFault[160];       // the first protocol fault's description, zero-ended
};

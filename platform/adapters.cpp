// The adapter table: supported devices found through the PCI BIOS, in the
// order of the supported-device table and then of the BIOS's index.
#include "platform/adapters.h"

#include <stdio.h>

#include "machine/machine.h"

const SupportedDevice g_SupportedDevices[SUPPORTED_DEVICE_COUNT] = {
    {0x1E5A, 0x4100, ADAPTER_IO},   {0x11AB, 0x6440, ADAPTER_IO},   {0x9005, 0x0450, ADAPTER_IO},
    {0x1E5A, 0x4120, ADAPTER_MMIO}, {0x11AB, 0x9480, ADAPTER_MMIO}, {0x1B4B, 0x9480, ADAPTER_MMIO},
};

AdapterInfo g_Adapters[MAX_ADAPTERS];
uint8_t g_AdapterCount;
uint8_t g_CurAdapterIndex;
AdapterInfo* g_CurAdapter = &g_Adapters[0];

// Instances of one device ID that the scan asks the PCI BIOS for.
static const uint16_t PROBE_INDICES = 4;
static const uint16_t BAR_LOW_WORD = 0x18;
static const uint16_t BAR_HIGH_WORD = 0x1A;
static const uint16_t IO_BASE_MASK = 0xFFF8;  // bit 0 is the I/O-space indicator

uint8_t PciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, uint8_t* bus, uint8_t* devFunc,
                      uint16_t* hostBridge) {
    PciBiosRegs regs;
    MachPciFindDevice(vendorId, deviceId, index, &regs);
    if (regs.carry || regs.ah != 0) return 0;
    *bus = regs.bh;
    *devFunc = regs.bl;
    *hostBridge = regs.hostBridge;
    return 1;
}

uint16_t PciReadConfigWord(uint16_t offset, uint16_t busDevFunc) {
    PciBiosRegs regs;
    MachPciReadConfigWord(busDevFunc, offset, &regs);
    return regs.carry ? 0xFFFF : regs.cx;  // a failed read gives what an empty bus gives
}

// Finds the device and fills the next free record with its location and
// identity. Returns 0 when it is not found or the table is full.
static AdapterInfo* RecordDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, uint16_t kind) {
    uint8_t bus;
    uint8_t devFunc;
    uint16_t hostBridge;
    if (!PciFindDevice(vendorId, deviceId, index, &bus, &devFunc, &hostBridge)) return 0;
    if (g_AdapterCount >= MAX_ADAPTERS) return 0;
    AdapterInfo* adapter = &g_Adapters[g_AdapterCount];
    adapter->bus = bus;
    adapter->devFunc = devFunc;
    adapter->busDevFunc = uint16_t(bus << 8 | devFunc);
    adapter->hostBridge = hostBridge;
    MachUseHostBridge(hostBridge);  // for the base address register's words
    adapter->vendorId = vendorId;
    adapter->deviceId = deviceId;
    adapter->kind = kind;
    return adapter;
}

uint16_t ProbeIoAdapter(uint16_t vendorId, uint16_t deviceId, uint16_t index) {
    AdapterInfo* adapter = RecordDevice(vendorId, deviceId, index, ADAPTER_IO);
    if (!adapter) return 0;
    const uint32_t high = PciReadConfigWord(BAR_HIGH_WORD, adapter->busDevFunc);
    const uint32_t low = PciReadConfigWord(BAR_LOW_WORD, adapter->busDevFunc);
    adapter->baseAddress = high << 16 | (low & IO_BASE_MASK);
    BindIoFlashOps(&adapter->ops);
    return 1;
}

// The memory-kind base is 64 KiB aligned: the low word of the register is not read.
uint16_t ProbeMmioAdapter(uint16_t vendorId, uint16_t deviceId, uint16_t index) {
    AdapterInfo* adapter = RecordDevice(vendorId, deviceId, index, ADAPTER_MMIO);
    if (!adapter) return 0;
    adapter->baseAddress = uint32_t(PciReadConfigWord(BAR_HIGH_WORD, adapter->busDevFunc)) << 16;
    BindMmioFlashOps(&adapter->ops);
    return 1;
}

// One half of the supported-device table, every index of every row of the kind.
static void ScanRows(unsigned first, uint16_t kind, uint16_t (*probe)(uint16_t, uint16_t, uint16_t)) {
    for (unsigned row = first; row < first + SUPPORTED_DEVICE_COUNT / 2; ++row) {
        const SupportedDevice* device = &g_SupportedDevices[row];
        if (device->kind != kind) continue;
        for (uint16_t index = 0; index < PROBE_INDICES; ++index)
            if (probe(device->vendorId, device->deviceId, index)) ++g_AdapterCount;
    }
}

uint8_t ScanAdapters(void) {
    ScanRows(0, ADAPTER_IO, ProbeIoAdapter);
    ScanRows(SUPPORTED_DEVICE_COUNT / 2, ADAPTER_MMIO, ProbeMmioAdapter);
    return g_AdapterCount;
}

uint8_t SelectAdapter(uint8_t number) {
    if (number >= g_AdapterCount) return 0;
    g_CurAdapterIndex = number;
    g_CurAdapter = &g_Adapters[number];
    MachUseHostBridge(g_CurAdapter->hostBridge);
    return 1;
}

void ListAdapters(void) {
    printf("Adapter Information\n");
    for (unsigned i = 0; i < g_AdapterCount; ++i) {
        const AdapterInfo* adapter = &g_Adapters[i];
        printf("  Adapter#%02d\n", (int)i);
        printf("    VendorID/DeviceID/Bus/DevFunc: %04X/%04X/%02X/%02X  I/O Address: %lX\n", adapter->vendorId,
               adapter->deviceId, adapter->bus, adapter->devFunc, (unsigned long)adapter->baseAddress);
    }
    printf("\n");
}

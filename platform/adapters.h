// The adapter table: supported devices found through the PCI BIOS.
#pragma once

#include <stdint.h>

#include "flash/flash_ops.h"

enum : uint16_t {
    ADAPTER_IO = 0,    // controller registers in I/O port space
    ADAPTER_MMIO = 1,  // controller registers in physical memory above 1 MiB
};

struct SupportedDevice {
    uint16_t vendorId;
    uint16_t deviceId;
    uint8_t kind;
};

const unsigned SUPPORTED_DEVICE_COUNT = 6;
extern const SupportedDevice g_SupportedDevices[SUPPORTED_DEVICE_COUNT];

struct AdapterInfo {
    uint8_t bus;
    uint8_t devFunc;
    uint16_t busDevFunc;
    uint16_t hostBridge;  // every access to the adapter goes through the host bridge it was found behind
    uint32_t baseAddress;
    uint16_t vendorId;
    uint16_t deviceId;
    uint16_t kind;
    FlashOps ops;
};

const unsigned MAX_ADAPTERS = 8;
extern AdapterInfo g_Adapters[MAX_ADAPTERS];
extern uint8_t g_AdapterCount;
extern uint8_t g_CurAdapterIndex;
// The selected adapter; refers to record 0 until SelectAdapter succeeds.
extern AdapterInfo* g_CurAdapter;

uint8_t PciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, uint8_t* bus, uint8_t* devFunc,
                      uint16_t* hostBridge);
uint16_t PciReadConfigWord(uint16_t offset, uint16_t busDevFunc);
uint16_t ProbeIoAdapter(uint16_t vendorId, uint16_t deviceId, uint16_t index);
uint16_t ProbeMmioAdapter(uint16_t vendorId, uint16_t deviceId, uint16_t index);
uint8_t ScanAdapters(void);
uint8_t SelectAdapter(uint8_t number);
void ListAdapters(void);

// TVNSIM.EFI: a boot-service driver for the tests, loaded with the UEFI
// Shell's `load` before TVNPROG.EFI runs. It wraps every instance of
// EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL the firmware has (its Pci, Io and Mem
// functions, in place) and can add root bridges of its own (any segment,
// any bus range). On them it answers in configuration space for simulated
// adapters and serves their controllers' registers with flash_model.cpp;
// everything else goes to the firmware. TVNSIMCTL.EFI sets the machine up
// and reads it back through TVN_SIM_PROTOCOL.
extern "C" {
#include <efi.h>
}

#include <string.h>

#include "tests/machine/uefi/sim_driver/flash_model.h"
#include "tests/machine/uefi/sim_driver/sim_protocol.h"

namespace {

typedef EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL RootBridge;
typedef EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width;

EFI_GUID g_RootBridgeGuid = EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID;
EFI_GUID g_SimGuid = TVN_SIM_PROTOCOL_GUID;
EFI_BOOT_SERVICES* g_Boot;

const unsigned NOT_HOSTING = 0xFFFF;  // a bridge of the firmware other than the first

// The firmware's bridges: each instance, patched, and its own functions.
const unsigned MAX_FIRMWARE_BRIDGES = 64;
struct FirmwareBridge {
    RootBridge* protocol;
    RootBridge original;
};
FirmwareBridge g_Firmware[MAX_FIRMWARE_BRIDGES];
unsigned g_FirmwareCount;

// An added bridge: its protocol first, so that the instance's address is the bridge's.
struct AddedBridge {
    RootBridge protocol;
    EFI_HANDLE handle;
    UINT8 resources[46 + 2];  // one QWORD descriptor of the bus range, the end tag
};
AddedBridge g_Added[SIM_MAX_BRIDGES];
unsigned g_AddedCount;

SimMachine g_Machine;
FlashModel g_Models[SIM_MAX_ADAPTERS];
UINT8* g_Flash[SIM_MAX_ADAPTERS];  // allocated at load: an image's data is part of its file
EFI_EVENT g_BusyTimers[SIM_MAX_ADAPTERS];
bool g_BusyTimerRunning[SIM_MAX_ADAPTERS];
SimReport g_Report;

// The bridge's number in SimAdapter::bridge terms.
unsigned BridgeNumber(RootBridge* bridge) {
    if (g_FirmwareCount && bridge == g_Firmware[0].protocol) return 0;
    for (unsigned i = 0; i < g_AddedCount; ++i)
        if (bridge == &g_Added[i].protocol) return i + 1;
    return NOT_HOSTING;
}

const RootBridge* FirmwareFunctions(RootBridge* bridge) {
    for (unsigned i = 0; i < g_FirmwareCount; ++i)
        if (bridge == g_Firmware[i].protocol) return &g_Firmware[i].original;
    return nullptr;
}

FlashModel* FunctionAt(RootBridge* bridge, UINT64 address) {
    const unsigned number = BridgeNumber(bridge);
    const uint32_t bus = uint32_t(address >> 24 & 0xFF), device = uint32_t(address >> 16 & 0xFF),
                   function = uint32_t(address >> 8 & 0xFF);
    for (unsigned i = 0; i < g_Machine.adapterCount; ++i) {
        const SimAdapter& a = g_Models[i].setup;
        if (a.bridge == number && a.bus == bus && a.devFunc == (device << 3 | function)) return &g_Models[i];
    }
    return nullptr;
}

uint8_t ConfigByte(const SimAdapter& a, unsigned reg) {
    uint32_t dword = 0;
    switch (reg & 0xFC) {
        case 0x00: dword = a.deviceId << 16 | (a.vendorId & 0xFFFF); break;
        case 0x04: dword = 0x00100007; break;  // I/O, memory and bus master on; a capabilities list
        case 0x08: dword = 0x01070001; break;  // a SAS controller, revision 1
        case 0x0C: dword = a.multiFunction ? 0x00800000 : 0; break;
        case 0x18: dword = a.bar; break;
        default: break;
    }
    return uint8_t(dword >> (reg & 3) * 8);
}

// A width of 1, 2 or 4 bytes, once: the only accesses the program makes.
bool PlainAccess(Width width, UINTN count, unsigned* bytes) {
    if (width > EfiPciIoWidthUint32 || count != 1) {
        SimProtocolFault("a register access of a FIFO, fill or 64-bit width, or of more than one unit");
        return false;
    }
    *bytes = 1u << width;
    return true;
}

bool Reaches(RootBridge* bridge, const FlashModel& model) {
    return !g_Machine.ownApertures || BridgeNumber(bridge) == model.setup.bridge;
}

EFI_STATUS Refuse(void) {
    ++g_Report.refusedAccesses;
    return EFI_INVALID_PARAMETER;
}

// Where no simulated register lies: the firmware's bridge itself, or for an
// added bridge its apertures (none: refused) or the shared aperture (the
// firmware's first bridge).
RootBridge* Elsewhere(RootBridge* bridge, const RootBridge** functions) {
    *functions = FirmwareFunctions(bridge);
    if (*functions) return bridge;
    if (g_Machine.ownApertures || !g_FirmwareCount) return nullptr;
    *functions = &g_Firmware[0].original;
    return g_Firmware[0].protocol;
}

FlashModel* AdapterAtPort(UINT64 port) {
    for (unsigned i = 0; i < g_Machine.adapterCount; ++i)
        if (g_Models[i].ClaimsPort(port)) return &g_Models[i];
    return nullptr;
}

FlashModel* AdapterAtAddress(UINT64 address) {
    for (unsigned i = 0; i < g_Machine.adapterCount; ++i)
        if (g_Models[i].ClaimsAddress(address)) return &g_Models[i];
    return nullptr;
}

void Store(VOID* buffer, unsigned bytes, uint32_t value) { memcpy(buffer, &value, bytes); }

uint32_t Load(const VOID* buffer, unsigned bytes) {
    uint32_t value = 0;
    memcpy(&value, buffer, bytes);
    return value;
}

EFI_STATUS EFIAPI PciRead(RootBridge* bridge, Width width, UINT64 address, UINTN count, VOID* buffer) {
    FlashModel* function = FunctionAt(bridge, address);
    const RootBridge* own = FirmwareFunctions(bridge);
    if (!function && own) return own->Pci.Read(bridge, width, address, count, buffer);
    if (width > EfiPciIoWidthUint64) return EFI_INVALID_PARAMETER;
    const unsigned reg = unsigned(address >> 32 ? address >> 32 : address & 0xFF);
    UINT8* bytes = static_cast<UINT8*>(buffer);
    for (UINTN i = 0; i < (count << width); ++i)
        bytes[i] = function && reg + i < 256 ? ConfigByte(function->setup, unsigned(reg + i)) : 0xFF;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PciWrite(RootBridge* bridge, Width width, UINT64 address, UINTN count, VOID* buffer) {
    const RootBridge* own = FirmwareFunctions(bridge);
    if (!FunctionAt(bridge, address) && own) return own->Pci.Write(bridge, width, address, count, buffer);
    return EFI_SUCCESS;  // the simulated functions keep their configuration
}

enum Space { PORT_SPACE, MEMORY_SPACE };

// One access of the bridge's Io or Mem protocol: a simulated adapter's
// register, or else the firmware's own access on the bridge that decodes the
// address.
template <Space space, bool write>
EFI_STATUS EFIAPI Access(RootBridge* bridge, Width width, UINT64 address, UINTN count, VOID* buffer) {
    FlashModel* model = space == PORT_SPACE ? AdapterAtPort(address) : AdapterAtAddress(address);
    if (!model) {
        const RootBridge* functions;
        RootBridge* target = Elsewhere(bridge, &functions);
        if (!target) return Refuse();
        const auto& access = space == PORT_SPACE ? functions->Io : functions->Mem;
        return (write ? access.Write : access.Read)(target, width, address, count, buffer);
    }
    unsigned bytes;
    if (!Reaches(bridge, *model)) return Refuse();
    if (!PlainAccess(width, count, &bytes)) return EFI_INVALID_PARAMETER;
    if (write && space == PORT_SPACE) model->WritePort(address, bytes, Load(buffer, bytes));
    if (write && space == MEMORY_SPACE) model->WriteMemory(address, bytes, Load(buffer, bytes));
    if (!write) Store(buffer, bytes, space == PORT_SPACE ? model->ReadPort(address, bytes) : model->ReadMemory(address, bytes));
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI AddedConfiguration(RootBridge* bridge, VOID** resources) {
    AddedBridge* added = reinterpret_cast<AddedBridge*>(bridge);
    *resources = added->resources;
    return EFI_SUCCESS;
}

// The firmware's descriptors as they are but for the bus range, which also
// covers the buses of the simulated functions behind the bridge, as a
// platform's does with the buses of the PCI bridges below it.
UINT8 g_Descriptors[MAX_FIRMWARE_BRIDGES][1024];

EFI_STATUS EFIAPI FirmwareConfiguration(RootBridge* bridge, VOID** resources) {
    const RootBridge* own = FirmwareFunctions(bridge);
    const EFI_STATUS status = own->Configuration(bridge, resources);
    const unsigned number = BridgeNumber(bridge);
    if (EFI_ERROR(status) || number == NOT_HOSTING) return status;
    const UINT8* d = static_cast<const UINT8*>(*resources);
    size_t length = 0;
    while (length + 46 < sizeof g_Descriptors[0] && d[length] == 0x8A) length += 46;
    if (length + 2 > sizeof g_Descriptors[0] || d[length] != 0x79) return status;
    UINT8* copy = g_Descriptors[number];
    memcpy(copy, d, length + 2);
    for (size_t at = 0; at < length; at += 46) {
        if (copy[at + 3] != 2) continue;  // not the bus numbers
        UINT64 first, last;
        memcpy(&first, copy + at + 14, 8);
        memcpy(&last, copy + at + 22, 8);
        for (unsigned i = 0; i < g_Machine.adapterCount; ++i)
            if (g_Models[i].setup.bridge == number && g_Models[i].setup.bus > last) last = g_Models[i].setup.bus;
        const UINT64 count = last - first + 1;
        memcpy(copy + at + 22, &last, 8);
        memcpy(copy + at + 38, &count, 8);
    }
    *resources = copy;
    return status;
}

void Patch(RootBridge* bridge) {
    bridge->Pci.Read = PciRead;
    bridge->Pci.Write = PciWrite;
    bridge->Io.Read = Access<PORT_SPACE, false>;
    bridge->Io.Write = Access<PORT_SPACE, true>;
    bridge->Mem.Read = Access<MEMORY_SPACE, false>;
    bridge->Mem.Write = Access<MEMORY_SPACE, true>;
}

void RemoveAddedBridges(void) {
    for (unsigned i = 0; i < g_AddedCount; ++i)
        g_Boot->UninstallProtocolInterface(g_Added[i].handle, &g_RootBridgeGuid, &g_Added[i].protocol);
    g_AddedCount = 0;
}

EFI_STATUS AddBridge(const SimBridge& setup) {
    AddedBridge& added = g_Added[g_AddedCount];
    memset(&added, 0, sizeof added);
    Patch(&added.protocol);
    added.protocol.Configuration = AddedConfiguration;
    added.protocol.SegmentNumber = setup.segment;
    UINT8* d = added.resources;
    d[0] = 0x8A;  // QWORD address space descriptor
    d[1] = 43;
    d[3] = 2;  // bus numbers
    const UINT64 first = setup.firstBus, last = setup.lastBus, length = last - first + 1;
    memcpy(d + 14, &first, 8);
    memcpy(d + 22, &last, 8);
    memcpy(d + 38, &length, 8);
    d[46] = 0x79;  // end tag
    const EFI_STATUS status =
        g_Boot->InstallProtocolInterface(&added.handle, &g_RootBridgeGuid, EFI_NATIVE_INTERFACE, &added.protocol);
    if (!EFI_ERROR(status)) ++g_AddedCount;
    return status;
}

void StopTimers(void) {
    for (unsigned i = 0; i < SIM_MAX_ADAPTERS; ++i) {
        if (g_BusyTimers[i]) g_Boot->SetTimer(g_BusyTimers[i], TimerCancel, 0);
        g_BusyTimerRunning[i] = false;
    }
}

EFI_STATUS EFIAPI Begin(const SimMachine* machine, const UINT8* flash) {
    RemoveAddedBridges();
    StopTimers();
    g_Machine.adapterCount = 0;
    if (machine->magic != SIM_MACHINE_MAGIC || machine->adapterCount > SIM_MAX_ADAPTERS ||
        machine->bridgeCount > SIM_MAX_BRIDGES)
        return EFI_INVALID_PARAMETER;
    memset(&g_Report, 0, sizeof g_Report);
    g_Report.magic = SIM_REPORT_MAGIC;
    for (unsigned i = 0; i < machine->bridgeCount; ++i) {
        const EFI_STATUS status = AddBridge(machine->bridges[i]);
        if (EFI_ERROR(status)) return status;
    }
    for (unsigned i = 0; i < machine->adapterCount; ++i) {
        memcpy(g_Flash[i], flash + i * SIM_FLASH_BYTES, SIM_FLASH_BYTES);
        g_Models[i].Reset(machine->adapters[i], i, g_Flash[i]);
    }
    g_Machine = *machine;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI End(UINT8* flash, SimReport* report) {
    for (unsigned i = 0; i < g_Machine.adapterCount; ++i) {
        memcpy(flash + i * SIM_FLASH_BYTES, g_Flash[i], SIM_FLASH_BYTES);
        g_Report.flashStatus[i] = g_Models[i].StatusRegister();
    }
    g_Report.adapterCount = g_Machine.adapterCount;
    *report = g_Report;
    g_Machine.adapterCount = 0;
    RemoveAddedBridges();
    StopTimers();
    return EFI_SUCCESS;
}

TVN_SIM_PROTOCOL g_Sim = {Begin, End};

}  // namespace

void SimProtocolFault(const char* what) {
    if (!g_Report.protocolFaults++) {
        const size_t n = strlen(what) < sizeof g_Report.firstFault - 1 ? strlen(what) : sizeof g_Report.firstFault - 1;
        memcpy(g_Report.firstFault, what, n);
        g_Report.firstFault[n] = 0;
    }
}

void SimBusyStatusRead(void) { ++g_Report.busyStatusReads; }

// A boot-services timer per adapter: its event is signalled when the time is up.
void SimStartRealTimeBusy(unsigned number, uint32_t microseconds) {
    if (!g_BusyTimers[number] && EFI_ERROR(g_Boot->CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &g_BusyTimers[number])))
        return;
    g_BusyTimerRunning[number] = !EFI_ERROR(g_Boot->SetTimer(g_BusyTimers[number], TimerRelative, UINT64(microseconds) * 10));
}

bool SimRealTimeBusy(unsigned number) {
    if (!g_BusyTimerRunning[number]) return false;
    if (g_Boot->CheckEvent(g_BusyTimers[number]) == EFI_NOT_READY) return true;
    g_BusyTimerRunning[number] = false;
    return false;
}

// gnu-efi's crt0 calls this with the System V convention (no EFIAPI).
extern "C" EFI_STATUS efi_main(EFI_HANDLE, EFI_SYSTEM_TABLE* system) {
    g_Boot = system->BootServices;
    for (UINT8*& flash : g_Flash) {
        VOID* pool;
        if (EFI_ERROR(g_Boot->AllocatePool(EfiBootServicesData, SIM_FLASH_BYTES, &pool))) return EFI_OUT_OF_RESOURCES;
        flash = static_cast<UINT8*>(pool);
    }
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    if (!EFI_ERROR(g_Boot->LocateHandleBuffer(ByProtocol, &g_RootBridgeGuid, nullptr, &count, &handles))) {
        for (UINTN i = 0; i < count && g_FirmwareCount < MAX_FIRMWARE_BRIDGES; ++i) {
            VOID* protocol;
            if (EFI_ERROR(g_Boot->HandleProtocol(handles[i], &g_RootBridgeGuid, &protocol))) continue;
            FirmwareBridge& bridge = g_Firmware[g_FirmwareCount++];
            bridge.protocol = static_cast<RootBridge*>(protocol);
            bridge.original = *bridge.protocol;
            Patch(bridge.protocol);
            bridge.protocol->Configuration = FirmwareConfiguration;
        }
        g_Boot->FreePool(handles);
    }
    EFI_HANDLE handle = nullptr;
    return g_Boot->InstallProtocolInterface(&handle, &g_SimGuid, EFI_NATIVE_INTERFACE, &g_Sim);
}

#include "tests/machine/uefi/fake_firmware.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

FakeFirmware* g_Fake;

namespace {

FakeRootBridge* BridgeOf(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p) { return reinterpret_cast<FakeRootBridge*>(p); }

std::string Access(const char* space, const char* direction, UINT64 address, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %llX/%u", space, direction, (unsigned long long)address, 1u << width);
    return text;
}

EFI_STATUS EFIAPI PciRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width,
                          UINT64 address, UINTN count, VOID* buffer) {
    FakeRootBridge* bridge = BridgeOf(p);
    const unsigned bus = unsigned(address >> 24 & 0xFF), device = unsigned(address >> 16 & 0xFF),
                   function = unsigned(address >> 8 & 0xFF), reg = unsigned(address & 0xFF);
    const size_t size = size_t(count) << width;
    auto found = bridge->functions.find({bus, device, function});
    for (size_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(buffer)[i] = found == bridge->functions.end() ? 0xFF : found->second[(reg + i) & 0xFF];
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI IoRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width,
                         UINT64 address, UINTN, VOID* buffer) {
    BridgeOf(p)->accesses.push_back(Access("io", "r", address, width));
    std::memset(buffer, 0x5A, size_t(1) << width);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI IoWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width,
                          UINT64 address, UINTN, VOID*) {
    BridgeOf(p)->accesses.push_back(Access("io", "w", address, width));
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemRead(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width,
                          UINT64 address, UINTN, VOID* buffer) {
    BridgeOf(p)->accesses.push_back(Access("mem", "r", address, width));
    const UINT32 value = 0xC0DE0000u | UINT32(address & 0xFFFF);
    std::memcpy(buffer, &value, size_t(1) << width);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MemWrite(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width,
                           UINT64 address, UINTN, VOID* buffer) {
    UINT32 value = 0;
    std::memcpy(&value, buffer, size_t(1) << width);
    char text[16];
    std::snprintf(text, sizeof text, "=%X", value);
    BridgeOf(p)->accesses.push_back(Access("mem", "w", address, width) + text);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Configuration(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* p, VOID** resources) {
    FakeRootBridge* bridge = BridgeOf(p);
    if (!bridge->describesBuses) return EFI_UNSUPPORTED;
    // One QWORD address space descriptor of the bus numbers, then the end tag.
    bridge->resources.assign(46 + 2, 0);
    uint8_t* d = bridge->resources.data();
    d[0] = 0x8A;
    d[1] = 43;
    d[3] = 2;
    const UINT64 min = bridge->firstBus, max = bridge->lastBus;
    std::memcpy(d + 14, &min, 8);
    std::memcpy(d + 22, &max, 8);
    d[46] = 0x79;
    *resources = d;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE, EFI_GUID*, VOID*, UINTN* count, EFI_HANDLE** buffer) {
    if (g_Fake->bridges.empty()) return EFI_NOT_FOUND;
    *count = g_Fake->bridges.size();
    *buffer = static_cast<EFI_HANDLE*>(std::malloc(*count * sizeof(EFI_HANDLE)));
    for (size_t i = 0; i < g_Fake->bridges.size(); ++i) (*buffer)[i] = g_Fake->bridges[i];
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE, UINTN size, VOID** buffer) {
    *buffer = std::malloc(size);
    g_Fake->pools.insert(*buffer);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FreePool(VOID* buffer) {
    g_Fake->pools.erase(buffer);
    std::free(buffer);
    return EFI_SUCCESS;
}

EFI_GUID g_TextInputExGuid = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID;

EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE handle, EFI_GUID* guid, VOID** protocol) {
    if (std::memcmp(guid, &g_TextInputExGuid, sizeof *guid) == 0) {
        if (handle != &g_Fake->conIn || !g_Fake->consoleInput) return EFI_UNSUPPORTED;
        *protocol = &g_Fake->conIn;
        return EFI_SUCCESS;
    }
    *protocol = &static_cast<FakeRootBridge*>(handle)->protocol;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WaitForEvent(UINTN, EFI_EVENT*, UINTN* index) {
    *index = 0;
    return g_Fake->keys.empty() ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

EFI_STATUS EFIAPI ReadKeyStroke(SIMPLE_INPUT_INTERFACE*, EFI_INPUT_KEY* key) {
    if (g_Fake->keys.empty()) return EFI_NOT_READY;
    *key = g_Fake->keys.front();
    g_Fake->keys.pop_front();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OutputString(SIMPLE_TEXT_OUTPUT_INTERFACE*, CHAR16* text) {
    for (; *text; ++text) g_Fake->screen += char(*text);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ErrorString(SIMPLE_TEXT_OUTPUT_INTERFACE*, CHAR16* text) {
    for (; *text; ++text) g_Fake->errors += char(*text);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetCursorPosition(SIMPLE_TEXT_OUTPUT_INTERFACE* out, UINTN column, UINTN row) {
    g_Fake->cursorCalls.push_back("position " + std::to_string(column) + "," + std::to_string(row));
    out->Mode->CursorColumn = INT32(column);
    out->Mode->CursorRow = INT32(row);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EnableCursor(SIMPLE_TEXT_OUTPUT_INTERFACE* out, BOOLEAN visible) {
    g_Fake->cursorCalls.push_back("visible " + std::to_string(int(visible)));
    out->Mode->CursorVisible = visible;
    return EFI_SUCCESS;
}

EFI_TPL EFIAPI RaiseTpl(EFI_TPL) { return TPL_APPLICATION; }
VOID EFIAPI RestoreTpl(EFI_TPL) {}

}  // namespace

FakeRootBridge::FakeRootBridge() {
    protocol = {};
    protocol.Pci.Read = PciRead;
    protocol.Io.Read = IoRead;
    protocol.Io.Write = IoWrite;
    protocol.Mem.Read = MemRead;
    protocol.Mem.Write = MemWrite;
    protocol.Configuration = Configuration;
}

void FakeRootBridge::AddFunction(unsigned bus, unsigned device, unsigned function, uint16_t vendor, uint16_t id,
                                 bool multiFunction) {
    std::vector<uint8_t> space(256, 0);
    space[0] = uint8_t(vendor);
    space[1] = uint8_t(vendor >> 8);
    space[2] = uint8_t(id);
    space[3] = uint8_t(id >> 8);
    space[0x0E] = multiFunction ? 0x80 : 0x00;
    functions[{bus, device, function}] = space;
}

FakeFirmware::FakeFirmware() {
    boot.LocateHandleBuffer = LocateHandleBuffer;
    boot.AllocatePool = AllocatePool;
    boot.FreePool = FreePool;
    boot.HandleProtocol = HandleProtocol;
    boot.WaitForEvent = WaitForEvent;
    boot.RaiseTPL = RaiseTpl;
    boot.RestoreTPL = RestoreTpl;
    conIn.ReadKeyStroke = ReadKeyStroke;
    conOut.OutputString = OutputString;
    conOut.SetCursorPosition = SetCursorPosition;
    conOut.EnableCursor = EnableCursor;
    conOut.Mode = &mode;
    stdErr.OutputString = ErrorString;
    system.ConIn = &conIn;
    system.ConsoleInHandle = &conIn;
    system.StdErr = &stdErr;
    system.ConOut = &conOut;
    system.BootServices = &boot;
    system.RuntimeServices = &runtime;
}

FakeFirmware::~FakeFirmware() {
    for (VOID* pool : pools) std::free(pool);
}

void FakeFirmware::Install() {
    g_Fake = this;
    g_Uefi = UefiServices{};
    g_Uefi.system = &system;
    g_Uefi.boot = &boot;
    g_Uefi.runtime = &runtime;
}

void FakeFirmware::Type(const std::string& text) {
    for (char c : text) Press(CHAR16(static_cast<unsigned char>(c)));
}

void FakeFirmware::Press(CHAR16 unicode, UINT16 scan) { keys.push_back(EFI_INPUT_KEY{scan, unicode}); }

UefiServices g_Uefi;

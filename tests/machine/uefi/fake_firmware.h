// A small fake of the firmware for the UEFI machine layer's tests: boot
// services, PCI root bridges with configuration spaces, and a console whose
// keys are queued and whose output is collected. Install() points g_Uefi at it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "machine/uefi/uefi_services.h"

struct FakeRootBridge {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL protocol;  // first, so that the protocol's address is the bridge's
    uint8_t firstBus = 0, lastBus = 255;
    bool describesBuses = true;  // Configuration() lists the bus range
    std::map<std::tuple<unsigned, unsigned, unsigned>, std::vector<uint8_t>> functions;  // bus, device, function
    std::vector<std::string> accesses;  // "io r 64/1", "mem w 12345678/4=...", in order
    std::vector<uint8_t> resources;

    FakeRootBridge();
    // A function with the IDs; the header type's multi-function bit when asked.
    void AddFunction(unsigned bus, unsigned device, unsigned function, uint16_t vendor, uint16_t id,
                     bool multiFunction = false);
};

struct FakeFirmware {
    EFI_SYSTEM_TABLE system{};
    EFI_BOOT_SERVICES boot{};
    EFI_RUNTIME_SERVICES runtime{};
    SIMPLE_INPUT_INTERFACE conIn{};
    SIMPLE_TEXT_OUTPUT_INTERFACE conOut{};
    SIMPLE_TEXT_OUTPUT_INTERFACE stdErr{};
    SIMPLE_TEXT_OUTPUT_MODE mode{};
    std::vector<FakeRootBridge*> bridges;
    std::deque<EFI_INPUT_KEY> keys;  // an empty queue: the console gives no more keys
    std::string screen;             // ConOut's text, ASCII
    std::string errors;             // StdErr's text, ASCII
    // ConIn is the firmware's console, whose handle has the extended input
    // protocol; false: the shell's stand-in for input redirected from a device.
    bool consoleInput = true;
    std::vector<std::string> cursorCalls;  // "position 12,3", "visible 0"

    std::set<VOID*> pools;  // allocated and not freed

    FakeFirmware();
    ~FakeFirmware();
    void Install();  // also forgets root bridges found before
    void Type(const std::string& text);
    void Press(CHAR16 unicode, UINT16 scan = 0);
};

extern FakeFirmware* g_Fake;

// The firmware services the UEFI runtime and machine layer work through,
// found once at start-up (uefi_start.cpp). Tests set them to fakes.
#pragma once

extern "C" {
#include <efi.h>
}

// One PCI root bridge and the bus range it decodes.
struct RootBridge {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* protocol;
    UINT8 firstBus;
    UINT8 lastBus;
};

struct UefiServices {
    EFI_HANDLE image;
    EFI_SYSTEM_TABLE* system;
    EFI_BOOT_SERVICES* boot;
    EFI_RUNTIME_SERVICES* runtime;
    EFI_SHELL_PROTOCOL* shell;                 // null outside a UEFI Shell
    EFI_SHELL_PARAMETERS_PROTOCOL* arguments;  // null outside a UEFI Shell
    // The PCI root bridges, however many, in the firmware's handle order
    // (a table from the firmware's pool, found at the first PCI access), and
    // the one that configuration reads, ports and memory go through.
    RootBridge* rootBridges;
    UINTN rootBridgeCount;
    UINTN currentBridge;
    bool rootBridgesFound;
};

extern UefiServices g_Uefi;

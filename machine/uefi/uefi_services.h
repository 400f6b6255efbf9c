// The firmware services the UEFI runtime and machine layer work through,
// found once at start-up (uefi_start.cpp). Tests set them to fakes.
#pragma once

extern "C" {
#include <efi.h>
}

const UINTN MAX_ROOT_BRIDGES = 16;

struct UefiServices {
    EFI_HANDLE image;
    EFI_SYSTEM_TABLE* system;
    EFI_BOOT_SERVICES* boot;
    EFI_RUNTIME_SERVICES* runtime;
    EFI_SHELL_PROTOCOL* shell;                 // null outside a UEFI Shell
    EFI_SHELL_PARAMETERS_PROTOCOL* arguments;  // null outside a UEFI Shell
    // The PCI host bridges, in the firmware's handle order; found at the first PCI access.
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* rootBridges[MAX_ROOT_BRIDGES];
    UINT8 firstBus[MAX_ROOT_BRIDGES];  // the bus range each bridge decodes
    UINT8 lastBus[MAX_ROOT_BRIDGES];
    UINTN rootBridgeCount;
    bool rootBridgesFound;
};

extern UefiServices g_Uefi;

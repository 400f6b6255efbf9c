// Entry of TVNPROG.EFI, called by gnu-efi's start-up code once the image is
// relocated: finds the shell's protocols, turns the shell's words into argv,
// runs TvnMain and ends the image with its status, which the shell shows as
// %lasterror%.
#include <stdlib.h>

#include "app/options.h"
#include "machine/uefi/uefi_arguments.h"
#include "machine/uefi/uefi_console.h"
#include "machine/uefi/uefi_files.h"
#include "machine/uefi/uefi_services.h"

UefiServices g_Uefi;

namespace {

EFI_GUID g_ShellGuid = EFI_SHELL_PROTOCOL_GUID;
EFI_GUID g_ShellParametersGuid = EFI_SHELL_PARAMETERS_PROTOCOL_GUID;

}  // namespace

// gnu-efi's crt0 calls this with the System V convention (no EFIAPI).
extern "C" EFI_STATUS efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system) {
    g_Uefi.image = image;
    g_Uefi.system = system;
    g_Uefi.boot = system->BootServices;
    g_Uefi.runtime = system->RuntimeServices;
    VOID* shell = nullptr;
    VOID* arguments = nullptr;
    g_Uefi.boot->LocateProtocol(&g_ShellGuid, nullptr, &shell);
    g_Uefi.boot->OpenProtocol(image, &g_ShellParametersGuid, &arguments, image, nullptr,
                              EFI_OPEN_PROTOCOL_GET_PROTOCOL);
    if (!shell || !arguments) {
        static const char NEEDS_SHELL[] = "TVNPROG.EFI runs under the UEFI Shell\r\n";
        ConsoleWrite(NEEDS_SHELL, sizeof NEEDS_SHELL - 1);
        return EFI_UNSUPPORTED;
    }
    g_Uefi.shell = static_cast<EFI_SHELL_PROTOCOL*>(shell);
    g_Uefi.arguments = static_cast<EFI_SHELL_PARAMETERS_PROTOCOL*>(arguments);
    SetUpConsole();
    char** argv;
    const int argc = ConvertArguments(g_Uefi.arguments->Argv, g_Uefi.arguments->Argc, &argv);
    exit(TvnMain(argc, argv));
}

void exit(int status) {
    CloseAllFiles();
    g_Uefi.boot->Exit(g_Uefi.image, EFI_STATUS(status & 0xFF), 0, nullptr);
    for (;;) {
    }
}

// TVNSIMCTL.EFI: sets up, then reads back, the machine TVNSIM.EFI simulates,
// with files of the shell's current folder.
//   TVNSIMCTL begin: sim\machine.bin (a SimMachine) and sim\flashN.bin (each
//                    adapter's flash) into the driver;
//   TVNSIMCTL end:   the flash back into sim\flashN.bin, the counters into
//                    sim\report.bin.
// Built with the program's runtime and UEFI layer for its files.
#include <stdio.h>

#include "app/options.h"
#include "machine/uefi/uefi_services.h"
#include "tests/machine/uefi/sim_driver/sim_protocol.h"

namespace {

EFI_GUID g_SimGuid = TVN_SIM_PROTOCOL_GUID;
SimMachine g_Machine;
SimReport g_Report;
UINT8* g_Flash;  // every adapter's flash, allocated: an image's data is part of its file

bool Transfer(const char* name, void* data, size_t size, bool write) {
    FILE* file = fopen(name, write ? "wb" : "rb");
    if (!file) return false;
    const size_t moved = write ? fwrite(data, 1, size, file) : fread(data, 1, size, file);
    return fclose(file) == 0 && moved == size;
}

bool FlashFiles(unsigned count, bool write) {
    for (unsigned i = 0; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "sim\\flash%u.bin", i);
        if (!Transfer(name, g_Flash + i * SIM_FLASH_BYTES, SIM_FLASH_BYTES, write)) return false;
    }
    return true;
}

}  // namespace

namespace {

int Run(TVN_SIM_PROTOCOL* sim, bool begin) {
    if (begin) {
        if (!Transfer("sim\\machine.bin", &g_Machine, sizeof g_Machine, false) ||
            g_Machine.adapterCount > SIM_MAX_ADAPTERS || !FlashFiles(g_Machine.adapterCount, false)) {
            printf("TVNSIMCTL: the machine's files cannot be read\n");
            return 1;
        }
        return EFI_ERROR(sim->Begin(&g_Machine, g_Flash)) ? 1 : 0;
    }
    sim->End(g_Flash, &g_Report);
    return Transfer("sim\\report.bin", &g_Report, sizeof g_Report, true) && FlashFiles(g_Report.adapterCount, true)
               ? 0
               : 1;
}

}  // namespace

int TvnMain(int argc, char** argv) {
    VOID* found = nullptr;
    VOID* pool = nullptr;
    if (argc != 2 || EFI_ERROR(g_Uefi.boot->LocateProtocol(&g_SimGuid, nullptr, &found)) ||
        EFI_ERROR(g_Uefi.boot->AllocatePool(EfiBootServicesData, SIM_MAX_ADAPTERS * SIM_FLASH_BYTES, &pool))) {
        printf("TVNSIMCTL begin|end, with TVNSIM.EFI loaded\n");
        return 2;
    }
    g_Flash = static_cast<UINT8*>(pool);
    const int status = Run(static_cast<TVN_SIM_PROTOCOL*>(found), argv[1][0] == 'b');
    g_Uefi.boot->FreePool(pool);
    return status;
}

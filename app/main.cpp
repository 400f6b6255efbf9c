// The run from start to end: banner, command line, start-up order, the one
// operation, and the exit status.
#include <stdio.h>

#include "app/help_texts.h"
#include "app/options.h"
#include "app/parse_options.h"
#include "config/config_ops.h"
#include "flash/flash_range.h"
#include "flash/spi_flash.h"
#include "image/image_commands.h"
#include "platform/a20_gate.h"
#include "platform/adapters.h"
#include "platform/phys_window.h"

static uint8_t EraseWholeFlash(void) {
    const uint8_t erased = EraseAll();
    printf(erased ? "Erase OK\n" : "Failed to erase\n");
    return erased;
}

// Returns 1 when the operation did its whole job.
static uint8_t RunOperation(const CommandOptions* options) {
    switch (options->operation) {
    case OP_READ: return ReadFlashToFile(options->fileName);
    case OP_WRITE: return WriteFlashFromFile(options->fileName);
    case OP_INFO: return DumpFlash(uint32_t(options->dumpOffset));
    case OP_PARAM: return UpdateConfigBlock(0);
    case OP_ERASE: return EraseWholeFlash();
    case OP_STATUS: return WriteStatusRegister(options->statusValue);
    case OP_MARKET: return UpdateSerialNumber();
    case OP_MV: return UpdateVendorNames();
    case OP_CLEAR: return UpdateConfigBlock(1);
    default: return 1;  // OP_TEST: the list and the part were its whole job
    }
}

// Everything between EnableA20 and RestoreA20. Returns the exit status.
static int RunOnAdapter(const CommandOptions* options) {
    if (options->operation == OP_NONE) return STATUS_DONE;
    ScanAdapters();
    if (!SelectAdapter(options->adapterNumber)) {
        printf("  Adapter not found\n");
        return STATUS_REFUSED;
    }
    ListAdapters();
    if (options->operation == OP_LIST) return STATUS_DONE;
    const uint16_t identified = g_CurAdapter->ops.SPI_Identify();
    if (!identified) printf("Unknown Flash Type\n");
    printf("Current: Adapter#%02d  ", options->adapterNumber);
    printf("[%s]\n", ChipName(uint8_t(identified >> 8)));
    // Every operation but /t needs the part: without it nothing was done.
    if (!identified) return options->operation == OP_TEST ? STATUS_DONE : STATUS_NOT_DONE;
    return RunOperation(options) ? STATUS_DONE : STATUS_NOT_DONE;
}

int TvnMain(int argc, char** argv) {
    PrintBanner();
    if (argc < 2) {
        PrintUsage();
        return STATUS_REFUSED;
    }
    CommandOptions options = {OP_NONE, "", int32_t(CONFIG_OFFSET), 0, 0};
    const ParseResult parsed = ParseOptions(argc, argv, &options);
    if (parsed != PARSE_OK) {
        if (parsed == PARSE_USAGE_EX)
            PrintUsageEx();
        else
            PrintUsage();
        return STATUS_REFUSED;
    }
    PrepareGdt();
    if (IsProtectedMode()) {
        printf("Error: This program can not run under V86/Protected Mode\n");
        return STATUS_REFUSED;
    }
    EnableA20();
    const int status = RunOnAdapter(&options);
    RestoreA20();
    return status;
}

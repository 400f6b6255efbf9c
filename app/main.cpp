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

static void RunOperation(const CommandOptions* options) {
    switch (options->operation) {
    case OP_READ: ReadFlashToFile(options->fileName); break;
    case OP_WRITE: WriteFlashFromFile(options->fileName); break;
    case OP_INFO: DumpFlash(uint32_t(options->dumpOffset)); break;
    case OP_PARAM: UpdateConfigBlock(0); break;
    case OP_ERASE: printf(EraseAll() ? "Erase OK\n" : "Failed to erase\n"); break;
    case OP_STATUS: WriteStatusRegister(options->statusValue); break;
    case OP_MARKET: UpdateSerialNumber(); break;
    case OP_MV: UpdateVendorNames(); break;
    case OP_CLEAR: UpdateConfigBlock(1); break;
    default: break;  // OP_TEST, OP_NONE: nothing further
    }
}

// Everything between EnableA20 and RestoreA20. Returns the exit status.
static int RunOnAdapter(CommandOptions* options) {
    if (options->operation == OP_NONE) return 0;
    ScanAdapters();
    if (!SelectAdapter(options->adapterNumber)) {
        printf("  Adapter not found\n");
        return 1;
    }
    ListAdapters();
    if (options->operation == OP_LIST) return 0;
    const uint16_t identified = g_CurAdapter->ops.SPI_Identify();
    if (!identified) {
        printf("Unknown Flash Type\n");
        options->operation = OP_NONE;
    }
    printf("Current: Adapter#%02d  ", options->adapterNumber);
    printf("[%s]\n", ChipName(uint8_t(identified >> 8)));
    RunOperation(options);
    return 0;
}

int TvnMain(int argc, char** argv) {
    PrintBanner();
    if (argc < 2) {
        PrintUsage();
        return 1;
    }
    CommandOptions options = {OP_NONE, "", int32_t(CONFIG_OFFSET), 0, 0};
    const ParseResult parsed = ParseOptions(argc, argv, &options);
    if (parsed != PARSE_OK) {
        if (parsed == PARSE_USAGE_EX)
            PrintUsageEx();
        else
            PrintUsage();
        return 1;
    }
    PrepareGdt();
    if (IsProtectedMode()) {
        printf("Error: This program can not run under V86/Protected Mode\n");
        return 1;
    }
    EnableA20();
    const int status = RunOnAdapter(&options);
    RestoreA20();
    return status;
}

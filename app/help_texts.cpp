/*
 * Prints the fixed console texts: the banner, the short help and the extended help. The functions
 * share no state beyond the version string and return nothing, so the caller picks the help and
 * sets the exit status. The texts are plain literals kept apart from the option table of the
 * parser, so a changed option has to be changed here by hand as well.
 */
#include "app/help_texts.h"

#include <stdio.h>

// The banner pads this to four characters, so "3.5" prints as " 3.5"; a text longer than four
// pushes the closing "=" of that line to the right.
static const char* const VERSION_TEXT = "3.5";

void PrintBanner(void) {
    printf("=============================================================\n");
    printf("=  Copyright (c) 2011 Tavon Technology Corporation          =\n");
    printf("=  Tavon SAS Host Adapter Flash Utility, Version: %4s      =\n", VERSION_TEXT);
    printf("=============================================================\n");
}

// Each line is itself a printf format, so a percent sign added here must be doubled. Numbers typed
// after an option are read as hexadecimal: "/c 10" means adapter 16.
void PrintUsage(void) {
    printf("command: tvnprog [options]\n\n");
    printf(" /c ctlr#    -- assign adapter number, default 0\n");
    printf(" /r filename -- read, backup binary into filename from flash\n");
    printf(" /w filename -- write, write binary into flash from filename\n");
    printf(" /l          -- list, list all adapters found\n");
    printf("\n");
    printf("Example:\n");
    printf("  Write flash from file fw_4100.bin into adapter#0\n");
    printf("  command: tvnprog /c 0 /w fw_4100.bin [Enter]\n");
}

void PrintUsageEx(void) {
    // The text goes through "%s", so a percent sign inside it would be printed as it stands,
    // unlike in PrintUsage.
    printf("%s",
           "command: tvnprog [options]\n"
           "\n"
           "options:\n"
           "--- for public use ---\n"
           "/c ctlr#    -- assign adapter number [ctlr#], default ctlr# = 0\n"
           "/r filename -- read binary, backup binary into a filename from flash\n"
           "/w filename -- write binary, write binary into flash from filename\n"
           "/l          -- list adapters\n"
           "\n"
           "--- for private use ---\n"
           "/e          -- erase flash\n"
           "/x          -- clear BIOS settings\n"
           "/p          -- clear hba_flag, Ven_Str, Ven_Str_Long and Dev_Str settings\n"
           "/i pos      -- show flash content(256 bytes) start from [pos], \n"
           "               default pos = 0x3FF00\n"
           "/s val      -- write [val] into flash status register, default val = 0\n"
           "/m          -- clear BIOS settings(/x) and update the SAS address & serial#\n"
           "               (for manufacture and test)\n"
           "/mv         -- update vendor(short, long) and device name\n"
           "/wm(removed)-- same as /w but change the vendor/device from Tavon 1E5A/4100 to\n"
           "               Marvell 11AB/6440\n"
           "/wa(removed)-- same as /w but change the vendor/device from Tavon 1E5A/4100 to\n"
           "               Adaptec 9005/0450\n"
           "/id         -- modify vendor id & device id, format: /id <vendorid> <deviceid>\n"
           "/t          -- debug only\n"
           "/helpex     -- print extra helps");
}

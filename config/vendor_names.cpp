// /mv: the operator replaces or keeps each of the three names of the block
// that the flash holds; the block is committed after a yes.
#include <stdio.h>
#include <string.h>

#include "config/config_block.h"
#include "config/config_ops.h"
#include "config/operator_line.h"
#include "console/console.h"
#include "flash/flash_range.h"

struct NamePrompt {
    const char* prompt;
    unsigned offset;
    unsigned width;  // the longest name the field takes
    const char* lengthError;
    const char* lengthTrace;
    const char* takenTrace;
};

static const NamePrompt NAME_PROMPTS[] = {
    {"New Vendor-Name(short): ", VEN_STR_OFFSET, VEN_STR_WIDTH,
     "Error: Invalid length of Vendor-Name(short) [%d]!!\n", "Invalid length of Vendor-Name(short) [%d] bytes.\n",
     "Vendor-Name(short) [%s], length[%d].\n"},
    {"New Vendor-Name(long): ", VEN_STR_LONG_OFFSET, VEN_STR_LONG_WIDTH,
     "Error: Invalid length of Vendor-Name(long) [%d]!!\n", "Invalid length of Vendor-Name(long) [%d] bytes.\n",
     "Vendor-Name(long) [%s], length[%d].\n"},
    {"New Device-Name: ", DEV_STR_OFFSET, DEV_STR_WIDTH, "Error: Invalid length of Device-Name [%d]!!\n",
     "Invalid length of Device-Name [%d] bytes.\n", "Device-Name [%s], length[%d].\n"},
};

// Asks for one name and stores it in its field; end of input and an empty
// line keep the field. Returns 0 after printing the length error.
static uint8_t AskName(const NamePrompt* name, uint8_t* block) {
    printf("%s", name->prompt);
    char line[OPERATOR_LINE_SIZE];
    int length = 0;
    if (!ReadOperatorLine(line, &length)) return 1;
    if (length < 0 || length > (int)name->width) {
        DebugPrint(name->lengthTrace, length);
        printf(name->lengthError, length);
        return 0;
    }
    if (length == 0) return 1;
    memset(block + name->offset, 0, name->width);
    DebugPrint(name->takenTrace, line, length);
    memcpy(block + name->offset, line, (size_t)length);
    return 1;
}

uint8_t UpdateVendorNames(void) {
    ConfigBlock block;
    if (!ReadRom(CONFIG_OFFSET, block, CONFIG_BLOCK_SIZE)) return 0;
    for (const NamePrompt& name : NAME_PROMPTS)
        if (!AskName(&name, block)) return 0;
    printf("Are you sure to update [y|n]? ");
    if (!AskYesNo()) return 0;
    if (!CommitConfigBlock(block)) return 0;
    printf("OK\n");
    return 1;
}

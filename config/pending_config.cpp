// Placeholder so the tree links while the configuration block is written.
#include "config/config_ops.h"
uint8_t UpdateConfigBlock(uint8_t) { return 0; }
uint8_t CommitConfigBlock(uint8_t*) { return 0; }
uint8_t UpdateSerialNumber(void) { return 0; }
uint8_t UpdateVendorNames(void) { return 0; }

// Placeholder so the tree links while the image commands are written.
#include "image/image_commands.h"
uint8_t WriteFlashFromFile(const char*) { return 0; }
uint8_t ReadFlashToFile(const char*) { return 0; }
uint8_t DumpFlash(uint32_t) { return 0; }
uint8_t WriteStatusRegister(uint8_t) { return 0; }

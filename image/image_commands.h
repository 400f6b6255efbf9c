// The image commands: write with verify, read into a file, dump, status write.
#pragma once

#include <stdint.h>

const uint32_t CHUNK_SIZE = 1024;

uint8_t WriteFlashFromFile(const char* name);
uint8_t ReadFlashToFile(const char* name);
uint8_t DumpFlash(uint32_t position);
uint8_t WriteStatusRegister(uint8_t value);

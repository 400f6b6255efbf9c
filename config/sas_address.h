// SAS addresses handed out from the address file "tvnmac".
#pragma once

#include <stdint.h>

const unsigned MAC_ADDRESS_SIZE = 6;
const unsigned SAS_ADDRESS_SIZE = 8;

// Takes the next address from "tvnmac", records it there as the last one
// handed out, prints it and copies its first `length` bytes (1 to 6) into
// mac. Returns only on success; every failure ends the process with status 1.
void createMac(uint8_t* mac, uint8_t length);

// The 8-byte NAA 5 SAS address of a 6-byte MAC address. Always true.
uint8_t MakeSasAddress(uint8_t* sas, const uint8_t* mac);

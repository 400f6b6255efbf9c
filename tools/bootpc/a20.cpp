/*
 * Switches the A20 line through the keyboard controller and port 92h, and tells its state by
 * comparing memory at 0 with memory at 1 MiB. That comparison means something only after
 * A20OnForLoader has made the two places differ. The controller's output port is read and written
 * with interrupts off, so that no keyboard handler takes the byte or slips in between a command
 * and its data.
 */
#include "tools/bootpc/a20.h"

#include "tools/bootpc/bios.h"

namespace {

const uint16_t KBC_DATA = 0x60;
const uint16_t KBC_STATUS = 0x64;
const uint8_t KBC_OUTPUT_FULL = 0x01;
const uint8_t KBC_INPUT_FULL = 0x02;
const uint8_t KBC_READ_OUTPUT_PORT = 0xD0;
const uint8_t KBC_WRITE_OUTPUT_PORT = 0xD1;
const uint16_t PORT_A = 0x92;
const uint8_t A20_BIT = 0x02;
const uint8_t FAST_RESET_BIT = 0x01;
const uint32_t KBC_WAIT_READS = 0x100000;

// Bounded, so a controller that never becomes idle delays the loader but does not hang it; the
// caller goes on regardless.
void WaitKbcIdle() {
    for (uint32_t i = 0; i < KBC_WAIT_READS && (InB(KBC_STATUS) & (KBC_OUTPUT_FULL | KBC_INPUT_FULL)); ++i) {
    }
}

uint8_t ReadKbcOutputPort() {
    WaitKbcIdle();
    OutB(KBC_STATUS, KBC_READ_OUTPUT_PORT);
    for (uint32_t i = 0; i < KBC_WAIT_READS && !(InB(KBC_STATUS) & KBC_OUTPUT_FULL); ++i) {
    }
    return InB(KBC_DATA);
}

void WriteKbcOutputPort(uint8_t value) {
    WaitKbcIdle();
    OutB(KBC_STATUS, KBC_WRITE_OUTPUT_PORT);
    WaitKbcIdle();
    OutB(KBC_DATA, value);
    WaitKbcIdle();
}

// Returns the old flags so that RestoreFlags brings interrupts back only if they were on before.
uint32_t SaveFlagsAndDisable() {
    uint32_t flags;
    asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
    return flags;
}

void RestoreFlags(uint32_t flags) { asm volatile("pushl %0\n\tpopfl" : : "r"(flags) : "memory", "cc"); }

}  // namespace

// FFFF:0010 is 0xFFFF0 + 0x10 = 0x100000, which wraps to 0 while the line is off.
uint8_t A20Enabled(void) {
    return FarDword(0, 0) != FarDword(0xFFFF, 0x10) || FarDword(0, 4) != FarDword(0xFFFF, 0x14);
}

uint8_t KbcA20Bit(void) {
    const uint32_t flags = SaveFlagsAndDisable();
    const uint8_t port = ReadKbcOutputPort();
    RestoreFlags(flags);
    return (port & A20_BIT) != 0;
}

void A20OnForLoader(void) {
    // Bit 0 is written as 0 because setting it resets the machine.
    OutB(PORT_A, uint8_t((InB(PORT_A) | A20_BIT) & ~FAST_RESET_BIT));
    // The line must be on by now: otherwise these writes would wrap and overwrite the interrupt
    // vectors at 0. Complements differ from the originals in every bit.
    SetFarDword(0xFFFF, 0x10, ~FarDword(0, 0));
    SetFarDword(0xFFFF, 0x14, ~FarDword(0, 4));
}

void A20OffForRun(void) {
    const uint32_t flags = SaveFlagsAndDisable();
    // Changes only bit 1; the other bits go back as read, among them the processor's reset line in
    // bit 0.
    WriteKbcOutputPort(uint8_t(ReadKbcOutputPort() & ~A20_BIT));
    RestoreFlags(flags);
    OutB(PORT_A, uint8_t(InB(PORT_A) & ~(A20_BIT | FAST_RESET_BIT)));
}

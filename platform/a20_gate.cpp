// The processor-mode check and the A20 gate: enabled through the 8042's output
// port, with system control port A as the fallback, and left at exit as it was
// found at start-up.
#include "platform/a20_gate.h"

#include <stdlib.h>

#include "machine/machine.h"

uint8_t g_A20State;

// Whether EnableA20 found the line disabled; RestoreA20 decides on this alone.
static uint8_t s_A20FoundDisabled;

// The paths through which a SetA20Gate call wrote the gate.
static const uint8_t PATH_CONTROLLER = 0x01;
static const uint8_t PATH_PORT_A = 0x02;

// The paths through which EnableA20 turned the line on; RestoreA20 turns each
// of them off again, also when its own re-test is fooled into stopping early.
static uint8_t s_EnablePaths;

static const uint16_t KBC_DATA_PORT = 0x60;
static const uint16_t KBC_STATUS_PORT = 0x64;  // read: status, write: command
static const uint16_t SYSTEM_CONTROL_PORT_A = 0x92;
static const uint8_t KBC_OUTPUT_FULL = 0x01;
static const uint8_t KBC_INPUT_FULL = 0x02;
static const uint8_t KBC_READ_OUTPUT_PORT = 0xD0;
static const uint8_t KBC_WRITE_OUTPUT_PORT = 0xD1;
static const uint8_t A20_BIT = 0x02;         // in the output port and in port 0x92
static const uint8_t FAST_RESET_BIT = 0x01;  // of port 0x92, never written as 1

// Status reads a wait for the controller makes before it gives up.
static const uint32_t KBC_WAIT_COUNT = 100000;

uint16_t IsProtectedMode(void) { return MachReadMsw() & 1; }

void IsA20Enabled(void) {
    g_A20State = 1;
    const uint32_t low0 = MachReadRealD(0x0000, 0x0000);
    const uint32_t high0 = MachReadRealD(0xFFFF, 0x0010);
    const uint32_t low4 = MachReadRealD(0x0000, 0x0004);
    const uint32_t high4 = MachReadRealD(0xFFFF, 0x0014);
    if (low0 == high0 && low4 == high4) g_A20State = 0;  // the addresses wrap at 1 MiB
}

// Waits until both controller buffers are empty. A byte that turns up in the
// output buffer (a keystroke while interrupts are off) is read and dropped,
// since no interrupt handler will take it. Returns 0 when the wait gives up.
static uint8_t WaitControllerIdle(void) {
    for (uint32_t reads = 0; reads < KBC_WAIT_COUNT; ++reads) {
        const uint8_t status = MachInB(KBC_STATUS_PORT);
        if (!(status & (KBC_OUTPUT_FULL | KBC_INPUT_FULL))) return 1;
        if (status & KBC_OUTPUT_FULL) MachInB(KBC_DATA_PORT);
    }
    return 0;
}

static uint8_t WaitControllerOutput(void) {
    for (uint32_t reads = 0; reads < KBC_WAIT_COUNT; ++reads)
        if (MachInB(KBC_STATUS_PORT) & KBC_OUTPUT_FULL) return 1;
    return 0;
}

// Rewrites bit 1 of the controller's output port. Returns 0 when the
// controller stopped answering on the way.
static uint8_t SetGateThroughController(uint8_t enable) {
    if (!WaitControllerIdle()) return 0;
    MachOutB(KBC_STATUS_PORT, KBC_READ_OUTPUT_PORT);
    if (!WaitControllerOutput()) return 0;
    uint8_t outputPort = MachInB(KBC_DATA_PORT);
    outputPort = enable ? uint8_t(outputPort | A20_BIT) : uint8_t(outputPort & ~A20_BIT);
    if (!WaitControllerIdle()) return 0;
    MachOutB(KBC_STATUS_PORT, KBC_WRITE_OUTPUT_PORT);
    if (!WaitControllerIdle()) return 0;
    MachOutB(KBC_DATA_PORT, outputPort);
    return WaitControllerIdle();
}

static void SetGateThroughPortA(uint8_t enable) {
    uint8_t value = uint8_t(MachInB(SYSTEM_CONTROL_PORT_A) & ~(A20_BIT | FAST_RESET_BIT));
    if (enable) value |= A20_BIT;
    MachOutB(SYSTEM_CONTROL_PORT_A, value);
}

// SetA20Gate, returning the paths it wrote the gate through.
static uint8_t SetGate(uint8_t enable) {
    enable = enable ? 1 : 0;
    // No keyboard interrupt handler may read the data port inside the command sequence.
    MachDisableInterrupts();
    const uint8_t answered = SetGateThroughController(enable);
    MachEnableInterrupts();
    if (answered) {
        IsA20Enabled();
        if (g_A20State == enable) return PATH_CONTROLLER;
    }
    SetGateThroughPortA(enable);
    return answered ? PATH_CONTROLLER | PATH_PORT_A : PATH_PORT_A;
}

void SetA20Gate(uint8_t enable) { SetGate(enable); }

void EnableA20(void) {
    IsA20Enabled();
    s_A20FoundDisabled = g_A20State ? 0 : 1;
    s_EnablePaths = s_A20FoundDisabled ? SetGate(1) : 0;
}

// Bytes at 1 MiB equal to those at 0 fool the re-test: it reports the line
// off while port 0x92 still holds it on, so that path is undone by itself.
void RestoreA20(void) {
    if (!s_A20FoundDisabled) return;
    const uint8_t undone = SetGate(0);
    if ((s_EnablePaths & PATH_PORT_A) && !(undone & PATH_PORT_A)) SetGateThroughPortA(0);
}

void EndProcess(int status) {
    RestoreA20();
    exit(status);
}

// The host implementation of the machine layer runs on a simulated PC.
// Whoever starts the system code (the host tvnprog, a test) attaches one first.
#pragma once

#include "sim/machine.h"

void BenchAttach(sim::Machine* machine);
sim::Machine& BenchMachine();

// Segment values the host layer reports for the program (one .COM segment).
constexpr uint16_t BENCH_PROGRAM_SEGMENT = 0x1234;

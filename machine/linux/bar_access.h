// The adapters' registers through the kernel's files of their functions: a
// physical dword lands in an mmap of the memory resourceN whose region holds
// it, a port in the I/O resourceN whose region holds it. Each resource is
// opened (and mapped, uncached) once per run, at its first access, after the
// checks of access_checks.h, and only when the file's size is the region's;
// an address or port that no function's region holds is refused.
#pragma once

#include <cstdint>

uint32_t BarReadD(uint32_t physical);
void BarWriteD(uint32_t physical, uint32_t value);
uint32_t PortRead(uint16_t port, unsigned width);
void PortWrite(uint16_t port, unsigned width, uint32_t value);

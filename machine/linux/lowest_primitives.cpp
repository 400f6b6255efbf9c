#include "machine/linux/lowest_primitives.h"

#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

uint32_t Load(volatile uint32_t* at, uint64_t) { return *at; }

void Store(volatile uint32_t* at, uint64_t, uint32_t value) { *at = value; }

bool PortRead(int fd, uint64_t offset, uint16_t, unsigned width, uint32_t* value) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (pread(fd, bytes, width, off_t(offset)) != ssize_t(width)) return false;
    *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool PortWrite(int fd, uint64_t offset, uint16_t, unsigned width, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return pwrite(fd, bytes, width, off_t(offset)) == ssize_t(width);
}

void LocalTime(std::tm* now, long* microseconds) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const time_t seconds = tv.tv_sec;
    localtime_r(&seconds, now);
    *microseconds = long(tv.tv_usec);
}

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

}  // namespace

LinuxPrimitives g_LinuxPrimitives = {Load, Store, PortRead, PortWrite, LocalTime, MonotonicNs};

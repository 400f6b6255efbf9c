/*
 * Maps the block when constructed and unmaps it when destroyed.
 */
#include "sim/zeroed_memory.h"

#include <sys/mman.h>

#include <new>

namespace sim {

ZeroedMemory::ZeroedMemory(size_t size) : size_(size) {
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, not null.
    if (pages == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(pages);
}

ZeroedMemory::~ZeroedMemory() { munmap(bytes_, size_); }

}  // namespace sim

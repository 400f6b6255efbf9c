/*
 * Keeps the cells of a flash part in a memory mapping of FLASH_BYTES, which starts as private
 * memory filled with 0xFF and can be replaced by a mapped file. The object owns one mapping at a
 * time, released on replacement or destruction.
 */
#include "sim/flash_storage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace sim {

FlashStorage::FlashStorage() {
    void* cells = mmap(nullptr, FLASH_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (cells == MAP_FAILED) throw std::bad_alloc();
    cells_ = static_cast<uint8_t*>(cells);
    std::memset(cells_, 0xFF, FLASH_BYTES);
}

FlashStorage::~FlashStorage() { munmap(cells_, FLASH_BYTES); }

bool FlashStorage::mapFile(int fd, bool shared) {
    void* cells = mmap(nullptr, FLASH_BYTES, PROT_READ | PROT_WRITE, shared ? MAP_SHARED : MAP_PRIVATE, fd, 0);
    if (cells == MAP_FAILED) return false;
    // The old cells go only after the new mapping exists, so a failure leaves the contents usable.
    // Pointers into the old cells become invalid.
    munmap(cells_, FLASH_BYTES);
    cells_ = static_cast<uint8_t*>(cells);
    return true;
}

FlashStorage& FlashStorage::operator=(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > FLASH_BYTES) throw std::length_error("more bytes than the flash holds");
    std::copy(bytes.begin(), bytes.end(), cells_);
    // A shorter image leaves the rest erased.
    std::fill(cells_ + bytes.size(), end(), 0xFF);
    return *this;
}

bool operator==(const FlashStorage& a, const std::vector<uint8_t>& b) {
    return b.size() == FLASH_BYTES && std::equal(b.begin(), b.end(), a.begin());
}

}  // namespace sim

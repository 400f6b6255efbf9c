// A fixed block of memory that starts as zero bytes at no cost: its pages
// come straight from the kernel, zeroed, each mapped only when first touched.
// The simulated PC's RAM (more than a MiB) is mostly never touched by a run,
// and zero-filling it at every start would touch every page of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

class ZeroedMemory {
public:
    explicit ZeroedMemory(size_t size);  // std::bad_alloc when the kernel has no pages
    ~ZeroedMemory();
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }
    uint8_t* begin() { return bytes_; }
    uint8_t* end() { return bytes_ + size_; }
    const uint8_t* begin() const { return bytes_; }
    const uint8_t* end() const { return bytes_ + size_; }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }

private:
    uint8_t* bytes_;
    size_t size_;
};

}  // namespace sim

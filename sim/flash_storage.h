// The cells of a flash part: FLASH_BYTES bytes in a memory mapping, either
// private to the process (erased at the start) or of a file, which then is
// the part's storage itself: whatever a program or erase changes is in the
// file at once, as on a real part when the power fails, however the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

constexpr uint32_t FLASH_BYTES = 0x40000;

class FlashStorage {
public:
    using value_type = uint8_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    FlashStorage();  // private memory, erased (0xFF)
    ~FlashStorage();
    FlashStorage(const FlashStorage&) = delete;
    FlashStorage& operator=(const FlashStorage&) = delete;

    // Maps the first FLASH_BYTES bytes of the open file FD in place of the
    // current cells. SHARED: changes reach the file; otherwise they stay in
    // this process (copy on write). False, with errno set, when mmap fails.
    bool mapFile(int fd, bool shared);

    // The whole contents as BYTES give them from address 0, the rest erased.
    // More than FLASH_BYTES bytes: std::length_error.
    FlashStorage& operator=(const std::vector<uint8_t>& bytes);
    operator std::vector<uint8_t>() const { return {begin(), end()}; }
    friend bool operator==(const FlashStorage& a, const std::vector<uint8_t>& b);

    uint8_t* data() { return cells_; }
    const uint8_t* data() const { return cells_; }
    static constexpr size_t size() { return FLASH_BYTES; }
    uint8_t* begin() { return cells_; }
    uint8_t* end() { return cells_ + FLASH_BYTES; }
    const uint8_t* begin() const { return cells_; }
    const uint8_t* end() const { return cells_ + FLASH_BYTES; }
    uint8_t& operator[](size_t address) { return cells_[address]; }
    uint8_t operator[](size_t address) const { return cells_[address]; }

private:
    uint8_t* cells_;
};

}  // namespace sim

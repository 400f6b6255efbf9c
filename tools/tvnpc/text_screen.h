// The emulated PC's 80 x 25 colour text screen: page 0 of video memory at
// B800:0000 and the video fields of the BIOS data area, both in the machine's
// RAM, so the cursor bytes at 0040:0050 that the program reads are always those
// the video BIOS and the teletype output leave.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tvnpc {

class TextScreen {
public:
    static constexpr unsigned COLUMNS = 80;
    static constexpr unsigned ROWS = 25;
    static constexpr uint16_t START_SHAPE = 0x0607;  // the colour adapter's underline cursor

    // RAM holds the first MiB of the machine.
    explicit TextScreen(std::span<uint8_t> ram) : ram_(ram) {}

    // Mode 3 as the BIOS leaves it after start-up: blank screen, cursor home, underline shape.
    void reset();

    // One character of console output as the BIOS teletype writes it: CR,
    // LF, backspace and bell act; a tab moves to the next multiple of 8; the
    // screen scrolls up when the cursor passes the last row.
    void teletype(uint8_t character);

    uint8_t column() const;
    uint8_t row() const;
    void setCursor(uint8_t column, uint8_t row);
    uint16_t cursorShape() const;  // start line in the high byte, end line in the low byte
    void setCursorShape(uint16_t shape);

    // The screen as text, trailing blanks of each row cut, then the cursor.
    std::string render() const;

private:
    uint8_t& cell(unsigned column, unsigned row);
    uint8_t cellAt(unsigned column, unsigned row) const;
    void put(uint8_t character);
    void lineFeed();

    std::span<uint8_t> ram_;
};

}  // namespace tvnpc

/*
 * Turns console characters into changes of the video page and cursor bytes in the machine's RAM.
 * teletype handles control characters and passes the others to put, which stores one, advances the
 * cursor and calls lineFeed after the last column. The cursor is read from RAM each time, so a
 * position the program pokes there takes effect with the next character. render reads the same
 * bytes back.
 */
#include "tools/tvnpc/text_screen.h"

#include <cstdio>
#include <cstring>

namespace tvnpc {

namespace {

constexpr uint32_t VIDEO_MEMORY = 0xB8000;
constexpr uint8_t BLANK = ' ';
constexpr uint8_t ATTRIBUTE = 0x07;  // light grey on black

// Fields of the BIOS data area (segment 0040h) that describe the text mode.
constexpr uint32_t BDA_VIDEO_MODE = 0x449;
constexpr uint32_t BDA_COLUMNS = 0x44A;      // word
constexpr uint32_t BDA_PAGE_SIZE = 0x44C;    // word, bytes
constexpr uint32_t BDA_PAGE_START = 0x44E;   // word
constexpr uint32_t BDA_CURSOR_POS = 0x450;   // page 0: column, then row
constexpr uint32_t BDA_CURSOR_TYPE = 0x460;  // end line, then start line
constexpr uint32_t BDA_ACTIVE_PAGE = 0x462;
constexpr uint32_t BDA_CRTC_PORT = 0x463;    // word
constexpr uint32_t BDA_LAST_ROW = 0x484;

}  // namespace

// Refers to the character byte; its attribute is the byte behind it. Column 2 of row 1 is cell 82,
// at B80A4h.
uint8_t& TextScreen::cell(unsigned column, unsigned row) { return ram_[VIDEO_MEMORY + 2 * (row * COLUMNS + column)]; }

uint8_t TextScreen::cellAt(unsigned column, unsigned row) const {
    return ram_[VIDEO_MEMORY + 2 * (row * COLUMNS + column)];
}

void TextScreen::reset() {
    for (unsigned i = 0; i < COLUMNS * ROWS; ++i) {
        ram_[VIDEO_MEMORY + 2 * i] = BLANK;
        ram_[VIDEO_MEMORY + 2 * i + 1] = ATTRIBUTE;
    }
    ram_[BDA_VIDEO_MODE] = 0x03;
    ram_[BDA_COLUMNS] = COLUMNS;
    ram_[BDA_COLUMNS + 1] = 0;
    // Words are stored low byte first: 00h, 10h is 1000h, or 4096 bytes.
    ram_[BDA_PAGE_SIZE] = 0x00;
    ram_[BDA_PAGE_SIZE + 1] = 0x10;
    ram_[BDA_PAGE_START] = ram_[BDA_PAGE_START + 1] = 0;
    ram_[BDA_ACTIVE_PAGE] = 0;
    ram_[BDA_CRTC_PORT] = 0xD4;
    ram_[BDA_CRTC_PORT + 1] = 0x03;
    ram_[BDA_LAST_ROW] = ROWS - 1;
    setCursor(0, 0);
    setCursorShape(START_SHAPE);
}

uint8_t TextScreen::column() const { return ram_[BDA_CURSOR_POS]; }
uint8_t TextScreen::row() const { return ram_[BDA_CURSOR_POS + 1]; }

void TextScreen::setCursor(uint8_t column, uint8_t row) {
    ram_[BDA_CURSOR_POS] = column;
    ram_[BDA_CURSOR_POS + 1] = row;
}

uint16_t TextScreen::cursorShape() const {
    return uint16_t(ram_[BDA_CURSOR_TYPE + 1] << 8 | ram_[BDA_CURSOR_TYPE]);
}

void TextScreen::setCursorShape(uint16_t shape) {
    ram_[BDA_CURSOR_TYPE] = uint8_t(shape);
    ram_[BDA_CURSOR_TYPE + 1] = uint8_t(shape >> 8);
}

void TextScreen::lineFeed() {
    if (row() + 1u < ROWS) {
        setCursor(column(), uint8_t(row() + 1));
        return;
    }
    // On the last row the cursor stays and the text moves: 24 rows of 160 bytes go up one. The
    // ranges overlap, hence memmove.
    uint8_t* page = &ram_[VIDEO_MEMORY];
    std::memmove(page, page + 2 * COLUMNS, 2 * COLUMNS * (ROWS - 1));
    for (unsigned c = 0; c < COLUMNS; ++c) {
        cell(c, ROWS - 1) = BLANK;
        (&cell(c, ROWS - 1))[1] = ATTRIBUTE;
    }
}

void TextScreen::put(uint8_t character) {
    // A cursor the program placed beyond the screen writes at the edge.
    const unsigned c = column() < COLUMNS ? column() : COLUMNS - 1;
    const unsigned r = row() < ROWS ? row() : ROWS - 1;
    // Only the character changes; the cell keeps the attribute it had.
    cell(c, r) = character;
    if (c + 1 < COLUMNS) {
        setCursor(uint8_t(c + 1), uint8_t(r));
        return;
    }
    // lineFeed keeps the column, so the wrap to column 0 has to be done here.
    setCursor(0, uint8_t(r));
    lineFeed();
}

void TextScreen::teletype(uint8_t character) {
    switch (character) {
    case '\r': setCursor(0, row()); break;
    case '\n': lineFeed(); break;
    case '\b':
        // Moves the cursor without erasing, and never back to the previous row.
        if (column() > 0) setCursor(uint8_t(column() - 1), row());
        break;
    case '\a': break;
    case '\t':
        // Writes at least one blank: column 8 goes on to 16. From column 79 put wraps to column 0,
        // which ends the loop.
        do put(BLANK);
        while (column() % 8 != 0);
        break;
    default: put(character);
    }
}

std::string TextScreen::render() const {
    std::string text;
    for (unsigned r = 0; r < ROWS; ++r) {
        std::string line;
        for (unsigned c = 0; c < COLUMNS; ++c) line += char(cellAt(c, r));
        // For a blank row the search gives npos, and adding 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    char cursor[80];
    std::snprintf(cursor, sizeof cursor, "cursor: row %u column %u shape %04X%s\n", row(), column(), cursorShape(),
                  (cursorShape() & 0x2000) ? " (hidden)" : "");
    return text + cursor;
}

}  // namespace tvnpc

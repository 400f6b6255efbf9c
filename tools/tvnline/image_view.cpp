#include "tools/tvnline/image_view.h"

#include <algorithm>
#include <cstring>

#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "image/pci_id_patch.h"
#include "tools/common/format_text.h"
#include "tools/config_view/config_view.h"

namespace tvnline {

namespace {

static_assert(IMAGE_READ_LIMIT == FLASH_SIZE);

constexpr uint32_t ROM_BLOCK = 512;     // unit of the option ROM's and the PCI data structure's lengths
constexpr uint32_t PCIR_BYTES = 0x18;   // the PCI data structure's fields this description reads
constexpr uint32_t PNP_HEADERS = 10;    // the PnP expansion headers /id patches, one after another
constexpr uint32_t PNP_BYTES = 32;
constexpr uint32_t ID_COPY_1 = 0x40;    // the image's own copies of its IDs, patched by /id too
constexpr uint32_t ID_COPY_2 = 0x48;

// The image's bytes with every read checked against its length.
struct Bytes {
    std::string_view data;
    bool has(uint32_t at, uint32_t count) const { return at <= data.size() && count <= data.size() - at; }
    uint8_t u8(uint32_t at) const { return uint8_t(data[at]); }
    uint16_t u16(uint32_t at) const { return uint16_t(u8(at) | u8(at + 1) << 8); }
    bool text(uint32_t at, const char* expected) const {
        return has(at, uint32_t(std::strlen(expected))) && data.compare(at, std::strlen(expected), expected) == 0;
    }
    uint8_t sum(uint32_t at, uint32_t count) const {
        return Sum8(reinterpret_cast<const uint8_t*>(data.data()) + at, count);
    }
};

void Warn(std::vector<std::string>& lines, const std::string& text) { lines.push_back("warning: " + text); }

void DescribeExtent(std::vector<std::string>& lines, uintmax_t size) {
    if (size == 0) {
        Warn(lines, "the file is empty: it is no firmware image, and /w would write nothing");
        return;
    }
    if (size > FLASH_SIZE) {
        Warn(lines, FormatText("the file is larger than the flash of %u bytes: /w refuses it", unsigned(FLASH_SIZE)));
        return;
    }
    if (size < TINY_IMAGE_BYTES)
        Warn(lines, FormatText("the file holds only %ju bytes, less than one option-ROM block of %u: it is no "
                               "firmware image", size, unsigned(ROM_BLOCK)));
    if (size == FLASH_SIZE) {
        lines.push_back("Whole image: it fills the flash, configuration block at 0x3FF00 included");
        return;
    }
    // /w erases each sector the image reaches, whole, before programming it.
    const unsigned lastSector = unsigned((size - 1) / SECTOR_SIZE);
    lines.push_back(FormatText("Part of the flash: 0x0 to 0x%jX; /w erases 0x0 to 0x%X (%s)", size - 1,
                               unsigned((lastSector + 1) * SECTOR_SIZE - 1),
                               lastSector ? FormatText("sectors 0 to %u", lastSector).c_str() : "sector 0"));
    if ((lastSector + 1) * SECTOR_SIZE > CONFIG_OFFSET)
        Warn(lines, "the image reaches into the last sector: /w erases it whole, and with it the board's "
                    "configuration block (serial number, SAS addresses, names); restore it with /m or the board's backup");
    else
        lines.push_back("Configuration block: not in the image; the board keeps its own");
}

void DescribePciDataStructure(std::vector<std::string>& lines, const Bytes& b, uint16_t at) {
    if (!b.has(at, PCIR_BYTES)) {
        lines.push_back(FormatText("PCI data structure: its pointer 0x%X lies outside the file", at));
        return;
    }
    if (!b.text(at, "PCIR")) {
        lines.push_back(FormatText("PCI data structure: none at 0x%X (no \"PCIR\" there)", at));
        return;
    }
    const uint16_t blocks = b.u16(at + 0x10);
    lines.push_back(FormatText("PCI data structure at 0x%X: \"PCIR\", vendor %04X, device %04X, structure length "
                               "0x%X, revision %u, class %02X%02X%02X, image length %u blocks (%u bytes), code "
                               "revision 0x%04X, code type %u%s",
                               at, b.u16(at + 4), b.u16(at + 6), b.u16(at + 0x0A), b.u8(at + 0x0C), b.u8(at + 0x0F),
                               b.u8(at + 0x0E), b.u8(at + 0x0D), blocks, unsigned(blocks) * ROM_BLOCK,
                               b.u16(at + 0x12), b.u8(at + 0x14), b.u8(at + 0x15) & 0x80 ? ", last image" : ""));
}

void DescribePnpHeaders(std::vector<std::string>& lines, const Bytes& b, uint16_t first) {
    unsigned withSignature = 0, summed = 0, inside = 0;
    for (uint32_t i = 0; i < PNP_HEADERS; ++i) {
        const uint32_t at = first + i * PNP_BYTES;
        if (!b.has(at, PNP_BYTES)) break;
        ++inside;
        if (b.text(at, "$PnP")) ++withSignature;
        if (b.sum(at, PNP_BYTES) == 0) ++summed;
    }
    if (withSignature == 0) {
        lines.push_back(FormatText("PnP expansion headers: none at 0x%X", first));
        return;
    }
    lines.push_back(FormatText("PnP expansion headers at 0x%X: %u of the %u that /id patches carry \"$PnP\", the "
                               "first with device ID %04X/%04X; %u of %u sum to 0",
                               first, withSignature, unsigned(PNP_HEADERS), b.u16(first + 0x0A), b.u16(first + 0x0C),
                               summed, inside));
}

void DescribeOptionRom(std::vector<std::string>& lines, const Bytes& b) {
    PciIdPointers pointers{};
    const bool header = b.text(0, "\x55\xAA") && b.has(2, 1);
    if (header) {
        lines.push_back(FormatText("Option-ROM header: 55 AA, length %u blocks of 512 bytes (%u bytes)", b.u8(2),
                                   b.u8(2) * ROM_BLOCK));
    } else {
        lines.push_back("Option-ROM header: none (the file does not begin with 55 AA)");
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(b.data.data());
    if (!ReadPciIdPointers(bytes, uint32_t(b.data.size()), &pointers)) {
        if (!b.data.empty())
            Warn(lines, "/w /id refuses this file: it is too short to hold the option-ROM header's pointers");
        return;
    }
    if (header) {
        DescribePciDataStructure(lines, b, pointers.pciData);
        DescribePnpHeaders(lines, b, pointers.pnpHeader);
        if (b.has(ID_COPY_2, 4))
            lines.push_back(FormatText("ID copies at 0x%X and 0x%X: %04X/%04X, %04X/%04X", ID_COPY_1, ID_COPY_2,
                                       b.u16(ID_COPY_1), b.u16(ID_COPY_1 + 2), b.u16(ID_COPY_2), b.u16(ID_COPY_2 + 2)));
    }
    // /w /id takes its fields from the first chunk only.
    const uint32_t chunk = b.data.size() < CHUNK_SIZE ? uint32_t(b.data.size()) : CHUNK_SIZE;
    const uint32_t end = PciIdPatchEnd(pointers);
    if (end > chunk)
        Warn(lines, FormatText("/w /id refuses this image: its PCI ID fields reach 0x%X, outside the first chunk of "
                               "0x%X bytes", end - 1, chunk));
    else if (!header)
        Warn(lines, FormatText("no option-ROM header: /w /id would still write IDs where 0x18 and 0x1A point (0x%X "
                               "and 0x%X), into whatever is there", pointers.pciData, pointers.pnpHeader));
    else if (!b.text(pointers.pciData, "PCIR"))
        Warn(lines, FormatText("no PCI data structure at 0x%X: /w /id would write IDs into whatever is there",
                               pointers.pciData));
    else
        lines.push_back(FormatText("/w /id: patches the PCI data structure, the PnP headers and the ID copies, "
                                   "all within the first 0x%X bytes", end));
}

void DescribeConfiguration(std::vector<std::string>& lines, const Bytes& b) {
    const auto* block = reinterpret_cast<const uint8_t*>(b.data.data()) + CONFIG_OFFSET;
    const std::string text = DescribeConfigBlock(block);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (CarriesBoardIdentity(block))
        Warn(lines, "the image carries serial number " + DescribeSerialNumber(block) + " and SAS address " +
                        DescribeSasAddress(block, 0) +
                        ": writing it gives the board that identity, a clone of the board it was read from");
    else if (std::all_of(block, block + (FLASH_SIZE - CONFIG_OFFSET), [](uint8_t byte) { return byte == 0xFF; }))
        Warn(lines, "the configuration block is erased: after /w the board has none until /x or /m");
}

}  // namespace

std::vector<std::string> DescribeImage(std::string_view start, uintmax_t fileSize) {
    std::vector<std::string> lines;
    lines.push_back(FormatText("Size: %ju bytes (0x%jX)", fileSize, fileSize));
    DescribeExtent(lines, fileSize);
    const Bytes b{start};
    if (!start.empty()) DescribeOptionRom(lines, b);
    if (fileSize <= FLASH_SIZE && !start.empty()) {
        const uint8_t sum = b.sum(0, uint32_t(start.size()));
        lines.push_back(sum == 0 ? FormatText("Image checksum: the %zu bytes sum to 0, it holds", start.size())
                                 : FormatText("Image checksum: the %zu bytes sum to 0x%02X, not 0", start.size(), sum));
    }
    if (fileSize == FLASH_SIZE && start.size() == FLASH_SIZE) DescribeConfiguration(lines, b);
    return lines;
}

}  // namespace tvnline

/*
 * Assembles the disk image in memory as one string: the loader, the boot table's sector, a sector
 * for each run, the program, then zeros up to a whole cylinder. Each part ends on a sector
 * boundary, which is what lets the next one start where the layout expects it. Input is checked
 * before the output file is opened, so a rejected run leaves an existing disk as it was.
 */
#include "tools/bootdisk/boot_disk.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// 16 heads of 63 sectors of 512 bytes: 516096 bytes.
const size_t CYLINDER_BYTES = 16 * 63 * BOOT_SECTOR_BYTES;
// The 128 bytes less the length byte and the carriage return.
const size_t MAX_TAIL_TEXT = 126;

std::string ReadBinary(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rounds up: 513 bytes become 1024, while 512 stay 512 and none stay none.
void PadToSector(std::string& bytes) { bytes.resize((bytes.size() + BOOT_SECTOR_BYTES - 1) / BOOT_SECTOR_BYTES * BOOT_SECTOR_BYTES, '\0'); }

// The record is copied as raw bytes, so it must be trivially copyable and at most a sector long;
// boot_table.h asserts the size for both records.
template <typename Record>
void AppendSector(std::string& disk, const Record& record) {
    std::string sector(BOOT_SECTOR_BYTES, '\0');
    std::memcpy(sector.data(), &record, sizeof record);
    disk += sector;
}

// As DOS keeps it: the length, the text with a blank in front, a carriage return.
void FillCommandTail(const std::vector<std::string>& words, uint8_t (&tail)[128]) {
    std::string text;
    for (const std::string& word : words) text += " " + word;
    if (text.size() > MAX_TAIL_TEXT) throw std::runtime_error("command line longer than a DOS command tail");
    // The words "-r" and "x" give " -r x": length 5 in tail[0], the text in tail[1] to tail[5],
    // the carriage return in tail[6]. No words give length 0 and the return in tail[1].
    tail[0] = uint8_t(text.size());
    std::memcpy(tail + 1, text.data(), text.size());
    tail[1 + text.size()] = '\r';
}

}  // namespace

void WriteBootDisk(const std::filesystem::path& disk, const std::filesystem::path& loader,
                   const std::filesystem::path& program, const std::vector<DiskRun>& runs) {
    std::string bytes = ReadBinary(loader);
    std::string com = ReadBinary(program);
    if (bytes.size() % BOOT_SECTOR_BYTES != 0) throw std::runtime_error("the loader is not whole sectors");
    // The upper limit also keeps the size within the 16 bits of programBytes.
    if (com.empty() || com.size() > BOOT_MAX_PROGRAM_BYTES) throw std::runtime_error("no program of a .COM's size");
    BootTable table = {};
    std::memcpy(table.magic, BOOT_TABLE_MAGIC, sizeof table.magic);
    table.runCount = uint16_t(runs.size());
    table.programBytes = uint16_t(com.size());
    AppendSector(bytes, table);
    for (const DiskRun& run : runs) {
        BootRun record = {};
        FillCommandTail(run.words, record.commandTail);
        // Without an adapter the zeroed record keeps vendorId 0, which the loader takes as none.
        if (run.adapter) record.adapter = *run.adapter;
        // Must come before the copy, as stdinText in the record is a fixed array.
        if (run.stdinText.size() > BOOT_MAX_STDIN_BYTES) throw std::runtime_error("standard input longer than a run holds");
        record.stdinBytes = uint16_t(run.stdinText.size());
        std::memcpy(record.stdinText, run.stdinText.data(), run.stdinText.size());
        AppendSector(bytes, record);
    }
    PadToSector(com);
    bytes += com;
    bytes.resize((bytes.size() + CYLINDER_BYTES - 1) / CYLINDER_BYTES * CYLINDER_BYTES, '\0');
    std::ofstream out(disk, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open, write or flush leaves the stream in a failed state, so this one test covers
    // all three.
    if (!out.flush()) throw std::runtime_error("cannot write " + disk.string());
}

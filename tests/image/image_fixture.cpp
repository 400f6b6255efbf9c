/*
 * Gives image tests a simulated adapter with known flash contents, a temporary directory and one
 * fault that can be placed at a flash address, along with helpers that compute expected progress
 * values and compare bytes. Arming a fault swaps one entry of the operation table for a wrapper
 * and keeps the original in g_armed; the wrapper passes calls on and makes the go bit stick only
 * during an operation at the armed address. That record is global, so one fault exists at a time,
 * and it must be armed after Prepare, which clears the record.
 */
#include "tests/image/image_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "app/options.h"
#include "flash/flash_range.h"
#include "flash/spi_flash.h"
#include "image/image_commands.h"

namespace {

// The one armed fault: at which address which original operation fails.
struct ArmedFault {
    sim::FlashPart* part = nullptr;
    uint32_t address = 0;
    uint8_t opcode = 0;
    // Only the pointer of the armed operation is set; Disarm restores the table entries whose
    // pointer here is not null.
    uint8_t (*read)(uint32_t, uint8_t*, uint8_t) = nullptr;
    uint8_t (*write)(uint32_t, const uint8_t*, uint8_t) = nullptr;
    uint8_t (*erase)(uint32_t) = nullptr;
};
ArmedFault g_armed;

// Runs op with the controller's go bit stuck for the armed opcode when the
// address is the armed one.
template <class Op>
uint8_t WithFaultAt(uint32_t address, Op op) {
    // Only the start address counts: an operation that begins lower and runs across the armed
    // address is not hit.
    const bool hit = address == g_armed.address;
    if (hit) g_armed.part->faults.goStuckOpcode = g_armed.opcode;
    const uint8_t ok = op();
    // Cleared at once, so the same opcode works again at other addresses.
    if (hit) g_armed.part->faults.goStuckOpcode.reset();
    return ok;
}

// The operation table holds plain function pointers, which cannot carry state, so the wrappers
// find the original and the address in g_armed.
uint8_t FaultyRead(uint32_t a, uint8_t* b, uint8_t n) {
    return WithFaultAt(a, [&] { return g_armed.read(a, b, n); });
}
uint8_t FaultyWrite(uint32_t a, const uint8_t* b, uint8_t n) {
    return WithFaultAt(a, [&] { return g_armed.write(a, b, n); });
}
uint8_t FaultyErase(uint32_t a) {
    return WithFaultAt(a, [&] { return g_armed.erase(a); });
}

// Together with the process ID this keeps directories apart, both between tests of one process and
// between processes running side by side.
int g_dirSerial = 0;

}  // namespace

void ImageBench::Prepare(uint8_t kind) {
    kind_ = kind;
    Select(kind);
    g_IdOverride = {0, 0, 0};
    // a * 13 alone repeats every 256 bytes; a >> 10 makes neighbouring 1 KiB blocks differ, so
    // data from the wrong block shows up. Address 0 holds 0x5A and address 0x400 holds 0x5B.
    for (uint32_t a = 0; a < FLASH_SIZE; ++a) Flash()[a] = uint8_t(a * 13 + (a >> 10) + 0x5A);
    before = Flash();
    dir_ = (std::filesystem::temp_directory_path() /
            ("tvn-image-" + std::to_string(getpid()) + "-" + std::to_string(++g_dirSerial)))
               .string();
    std::filesystem::create_directories(dir_);
    g_armed = ArmedFault{};
}

void ImageBench::TearDown() {
    g_IdOverride = {0, 0, 0};
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    FlashTest::TearDown();
}

std::string ImageBench::Output(const std::function<void()>& command) {
    BeginCapture();
    command();
    return EndCapture();
}

std::string ImageBench::WriteFile(const std::string& name, const Bytes& bytes) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A file that cannot be opened reads as empty; Exists tells the two cases apart.
Bytes ImageBench::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool ImageBench::Exists(const std::string& path) { return std::filesystem::exists(path); }

// Puts back the operation an earlier Fail...At replaced, so arming twice never
// wraps the fault around itself.
void ImageBench::Disarm() {
    if (g_armed.read) Ops().SPI_Read = g_armed.read;
    if (g_armed.write) Ops().SPI_Write = g_armed.write;
    if (g_armed.erase) Ops().SPI_SecErase = g_armed.erase;
    g_armed = ArmedFault{};
}

void ImageBench::FailReadAt(uint32_t address) {
    Disarm();
    // The opcode is taken from the current command set now, so a later change of command set does
    // not move the fault along.
    g_armed = {&Cur().flash, address, g_CurCmdSet.READ, Ops().SPI_Read, nullptr, nullptr};
    Ops().SPI_Read = FaultyRead;
}

void ImageBench::FailProgramAt(uint32_t address) {
    Disarm();
    g_armed = {&Cur().flash, address, g_CurCmdSet.PP, nullptr, Ops().SPI_Write, nullptr};
    Ops().SPI_Write = FaultyWrite;
}

void ImageBench::FailEraseAt(uint32_t address) {
    Disarm();
    g_armed = {&Cur().flash, address, g_CurCmdSet.SE, nullptr, nullptr, Ops().SPI_SecErase};
    Ops().SPI_SecErase = FaultyErase;
}

std::vector<std::string> ImageBench::EraseAndChunkStarts() const {
    std::vector<std::string> events;
    for (const IssuedCommand& c : Commands(kind_)) {
        // Kind 0 carries the address in the low 18 bits of its command word; for the other kind it
        // is recorded separately.
        const uint32_t address = kind_ == 0 ? c.word & 0x3FFFF : c.address;
        char text[16];
        if (c.opcode == g_CurCmdSet.SE) {
            std::snprintf(text, sizeof text, "E%X", address);
            events.push_back(text);
        } else if (c.opcode == g_CurCmdSet.PP && address % CHUNK_SIZE == 0) {
            std::snprintf(text, sizeof text, "C%X", address);
            events.push_back(text);
        }
    }
    return events;
}

Bytes SomeBytes(size_t count, uint32_t seed) {
    // The standard fixes the sequence of mt19937, so a seed gives the same bytes with every
    // library.
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(generator());
    return bytes;
}

std::string Percents(const std::vector<double>& values) {
    std::string text;
    for (double v : values) {
        char field[16];
        std::snprintf(field, sizeof field, "%3.0f %%", v);
        text += field;
    }
    return text;
}

std::vector<double> WritePercents(uint32_t length, int chunks) {
    std::vector<double> values;
    // A count of -1 never reaches 0 on the way down, so the length alone ends the loop. One and a
    // half chunks give about 66.7 and then 100; length 0 gives no values.
    for (uint32_t offset = 0; offset < length && chunks != 0; --chunks) {
        offset += std::min<uint32_t>(CHUNK_SIZE, length - offset);
        values.push_back(double(offset) / length * 100);
    }
    return values;
}

std::vector<double> ReadPercents(unsigned chunks) {
    std::vector<double> values;
    // Counts what was read before each chunk, so the first value is 0, whereas WritePercents
    // counts the chunk just done.
    for (unsigned k = 0; k < chunks; ++k) values.push_back(k * 1024 * 100.0 / FLASH_SIZE);
    return values;
}

long FirstDifference(const Bytes& a, const Bytes& b) {
    // When one is the beginning of the other, the result is the shorter length: 3 bytes against
    // the same 3 and two more give 3.
    const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return pa == a.end() && pb == b.end() ? -1 : long(pa - a.begin());
}

// The shared flash fixture instantiates the flash tests' suite, whose TEST_Ps
// are not linked into this program.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EachKind);
INSTANTIATE_TEST_SUITE_P(Kinds, EachKindImage, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);

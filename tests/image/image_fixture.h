// The flash test machine (two adapters, I/O kind 0 and memory kind 1) with a
// scratch directory for image files, flash contents that are not erased at
// the start, stdout capture of one command, and faults placed at one flash
// address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/flash/flash_fixture.h"

using Bytes = std::vector<uint8_t>;

class ImageBench : public FlashTest {
public:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string WriteFile(const std::string& name, const Bytes& bytes) const;

protected:
    // Selects adapter `kind`, fills its flash with a pattern (kept in `before`)
    // and clears any /id override.
    void Prepare(uint8_t kind);
    void TearDown() override;

    sim::FlashStorage& Flash() { return Cur().flash.contents; }
    // Runs one command with standard output captured; returns the output.
    std::string Output(const std::function<void()>& command);

    static Bytes ReadFile(const std::string& path);
    static bool Exists(const std::string& path);

    // The next SPI read, program or sector erase at exactly this address
    // fails in the simulated controller (its go bit stays set).
    void FailReadAt(uint32_t address);
    void FailProgramAt(uint32_t address);
    void FailEraseAt(uint32_t address);

    // Flash addresses of the sector erases and of the first program of every
    // chunk, in the order the controller saw them: "E10000", "C10400".
    std::vector<std::string> EraseAndChunkStarts() const;

    uint8_t kind_ = 0;
    Bytes before;

private:
    void Disarm();
    std::string dir_;
};

class EachKindImage : public ImageBench, public ::testing::WithParamInterface<uint8_t> {
protected:
    void SetUp() override {
        ImageBench::SetUp();
        Prepare(GetParam());
    }
};

// Deterministic bytes that are neither erased nor a simple pattern.
Bytes SomeBytes(size_t count, uint32_t seed);
// "%3.0lf %%" of each value, concatenated, as a pipe receives a progress line.
std::string Percents(const std::vector<double>& values);
// The values the write command shows for an image of `length` bytes after
// `chunks` chunks (all of them when chunks is -1).
std::vector<double> WritePercents(uint32_t length, int chunks = -1);
// The values the read command shows for its first `chunks` chunks.
std::vector<double> ReadPercents(unsigned chunks);
// Index of the first byte where a and b differ, or -1.
long FirstDifference(const Bytes& a, const Bytes& b);

// How long the write cycles of the four flash parts last, typical and
// maximum, as their datasheets give them (the sources, and which figures are
// assumed where a datasheet could not be had, are in doc/timing.md).
#pragma once

#include <cstdint>

#include "sim/adapter.h"

namespace sim {

enum class WriteCycle : uint8_t { StatusWrite, Program, SectorErase, ChipErase };

struct CycleTime {
    uint32_t typicalUs;
    uint32_t maximumUs;
};

struct PartTimes {
    CycleTime statusWrite;
    CycleTime program;  // one program command of up to 4 bytes
    CycleTime sectorErase;
    CycleTime chipErase;
    const CycleTime& of(WriteCycle cycle) const;
};

const PartTimes& TimesOf(ChipType chip);

}  // namespace sim

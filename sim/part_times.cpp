/*
 * Gives the duration of a flash part's write cycle: TimesOf picks the chip's table, and of() picks
 * the cycle in it.
 */
#include "sim/part_times.h"

namespace sim {

const CycleTime& PartTimes::of(WriteCycle cycle) const {
    switch (cycle) {
        case WriteCycle::StatusWrite: return statusWrite;
        case WriteCycle::Program: return program;
        case WriteCycle::SectorErase: return sectorErase;
        // Leaves the switch for the final return, which also answers a value outside the
        // enumeration.
        case WriteCycle::ChipErase: break;
    }
    return chipErase;
}

// The tables are static, so the returned reference stays valid. Each pair is typical, then
// maximum, in microseconds: a Winbond sector erase takes 500 ms, at most 1 s.
const PartTimes& TimesOf(ChipType chip) {
    //                                  status write    program (4 B)  sector erase         chip erase
    static const PartTimes at25f2048 = {{10000, 20000}, {120, 240}, {1000000, 3000000}, {4000000, 12000000}};
    static const PartTimes winbond = {{10000, 15000}, {150, 300}, {500000, 1000000}, {2000000, 4000000}};
    static const PartTimes pm25lv020 = {{10000, 15000}, {40, 100}, {40000, 100000}, {40000, 100000}};
    static const PartTimes pm25ld020c = {{5000, 15000}, {40, 100}, {100000, 1000000}, {200000, 2000000}};
    switch (chip) {
        case ChipType::AT25F2048: return at25f2048;
        case ChipType::Winbond: return winbond;
        case ChipType::PM25LV020: return pm25lv020;
        case ChipType::PM25LD020C: break;
    }
    return pm25ld020c;
}

}  // namespace sim

#include "machine/uefi/day_of_week.h"

// Sakamoto's method: January and February count as months of the year before.
uint8_t DayOfWeek(uint16_t year, uint8_t month, uint8_t day) {
    static const uint8_t MONTH_OFFSET[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const unsigned y = month < 3 ? year - 1u : year;
    return uint8_t((y + y / 4 - y / 100 + y / 400 + MONTH_OFFSET[(month - 1) % 12] + day) % 7);
}

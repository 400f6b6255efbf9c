// The day of the week of a date in the Gregorian calendar.
#pragma once

#include <stdint.h>

// 0 = Sunday ... 6 = Saturday; month 1-12, day 1-31.
uint8_t DayOfWeek(uint16_t year, uint8_t month, uint8_t day);

// The clock of machine.h from the runtime services' GetTime. A clock that
// cannot be read gives zeros, as a machine without a set clock would.
#include "machine/machine.h"
#include "machine/uefi/day_of_week.h"
#include "machine/uefi/uefi_services.h"

namespace {
EFI_TIME ReadClock(void) {
    EFI_TIME time = {};
    if (EFI_ERROR(g_Uefi.runtime->GetTime(&time, nullptr))) time = EFI_TIME{};
    return time;
}
}  // namespace

void MachGetDate(MachDate* date) {
    const EFI_TIME time = ReadClock();
    date->year = time.Year;
    date->month = time.Month;
    date->day = time.Day;
    date->dayOfWeek = time.Month ? DayOfWeek(time.Year, time.Month, time.Day) : 0;
}

void MachGetTime(MachTime* time) {
    const EFI_TIME now = ReadClock();
    time->hour = now.Hour;
    time->minute = now.Minute;
    time->second = now.Second;
    time->hundredths = uint8_t(now.Nanosecond / 10000000u % 100);
}

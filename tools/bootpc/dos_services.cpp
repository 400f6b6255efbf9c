// INT 21h for the program: the console (handles 0 to 2), date and time, and
// the end of the process. Anything else ends the run as unsupported.
#include "tools/bootpc/bios.h"
#include "tools/bootpc/console.h"
#include "tools/bootpc/int_regs.h"
#include "tools/bootpc/run.h"

IntRegs g_IntRegs;

namespace {

const uint16_t DOS_INVALID_HANDLE = 6;

// Each nibble holds one decimal digit, so 0x59 gives 5 * 10 + 9 = 59.
uint8_t FromBcd(uint8_t bcd) { return uint8_t((bcd >> 4) * 10 + (bcd & 0x0F)); }

// 0 = Sunday, for a Gregorian date.
uint8_t DayOfWeek(uint16_t year, uint8_t month, uint8_t day) {
    static const uint8_t offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as the end of the previous year, so a leap day comes last in its
    // counted year. For 29 February 2024 the year becomes 2023 and the sum 2023 + 505 - 20 + 5 + 3
    // + 29 = 2545, which leaves 4, a Thursday.
    if (month < 3) --year;
    return uint8_t((year + year / 4 - year / 100 + year / 400 + offsets[(month - 1) % 12] + day) % 7);
}

void Fail(uint16_t error) {
    SetAx(error);
    g_IntRegs.carry = 1;
}

// AH=40h: BX=handle, CX=count, DS:DX=bytes.
void Write() {
    if (RegBx() != 1 && RegBx() != 2) return Fail(DOS_INVALID_HANDLE);
    char chunk[128];
    // The bytes pass through a small buffer in the loader's segment: CX=300 goes out as 128, 128
    // and 44.
    for (uint16_t done = 0; done < RegCx();) {
        const uint16_t left = uint16_t(RegCx() - done);
        const uint16_t count = left < sizeof chunk ? left : uint16_t(sizeof chunk);
        FarCopy(0, LoaderOffset(chunk), g_IntRegs.ds, uint16_t(RegDx() + done), count);
        for (uint16_t i = 0; i < count; ++i) ConsoleByte(chunk[i]);
        done = uint16_t(done + count);
    }
    // A write of zero bytes prints nothing, so it must not replace the A20 state noted at the last
    // real output.
    if (RegCx()) NoteConsoleOutput();
    SetAx(RegCx());
}

// AH=3Fh: BX=handle, CX=count, DS:DX=buffer. Handle 0 reads the run's input, then end of file.
void Read() {
    if (RegBx() != 0) return Fail(DOS_INVALID_HANDLE);
    // The count is capped at what is left, so stdinRead never passes stdinBytes and this cannot
    // wrap. With 5 bytes stored, reads of 3 return 3, 2 and then 0, which is end of file to a DOS
    // program.
    const uint16_t left = uint16_t(g_Run.run.stdinBytes - g_Run.stdinRead);
    const uint16_t count = RegCx() < left ? RegCx() : left;
    FarCopy(g_IntRegs.ds, RegDx(), 0, LoaderOffset(g_Run.run.stdinText + g_Run.stdinRead), count);
    g_Run.stdinRead = uint16_t(g_Run.stdinRead + count);
    SetAx(count);
}

// AH=09h: DS:DX = text ending with '$'.
void WriteDollarText() {
    for (uint16_t at = RegDx();; ++at) {
        char c;
        FarCopy(0, LoaderOffset(&c), g_IntRegs.ds, at, 1);
        if (c == '$') break;
        ConsoleByte(c);
    }
    NoteConsoleOutput();
}

void GetDate() {
    RtcDateTime now;
    ReadRtc(&now);
    const uint16_t year = uint16_t(FromBcd(now.century) * 100 + FromBcd(now.year));
    const uint8_t month = FromBcd(now.month);
    const uint8_t day = FromBcd(now.day);
    SetCx(year);
    SetDx(uint16_t(month << 8 | day));
    SetAx(uint16_t((RegAh() << 8) | DayOfWeek(year, month, day)));
}

void GetTime() {
    RtcDateTime now;
    ReadRtc(&now);
    SetCx(uint16_t(FromBcd(now.hour) << 8 | FromBcd(now.minute)));
    // DL, the hundredths, is 0 because the clock is read in whole seconds.
    SetDx(uint16_t(FromBcd(now.second) << 8));
}

}  // namespace

extern "C" void HandleDosCall(void) {
    // INT clears the interrupt flag; setting it again keeps the timer tick running during the
    // service.
    asm volatile("sti");
    switch (RegAh()) {
    case 0x09: return WriteDollarText();
    case 0x2A: return GetDate();
    case 0x2C: return GetTime();
    case 0x3F: return Read();
    case 0x40: return Write();
    // EndRun does not return, so control cannot fall into the default case.
    case 0x4C: EndRun(RegAl());
    default: StopRunUnsupported(RegAh());
    }
}

/*
 * Each handler takes its function number and arguments from the emulated CPU's registers, acts on
 * the screen or machine passed in, and puts results back into registers. An unsupported function
 * or video page returns a text naming the call before any register or device is changed. Nothing
 * is kept here between calls.
 */
#include "tools/tvnpc/bios_services.h"

#include <chrono>
#include <thread>

#include "tools/common/format_text.h"

namespace tvnpc {

ServiceOutcome VideoBios(EmulatedCpu& cpu, TextScreen& screen) {
    const uint8_t ah = uint8_t(cpu.reg(UC_X86_REG_AH));
    const uint8_t page = uint8_t(cpu.reg(UC_X86_REG_BH));
    switch (ah) {
    case 0x01: screen.setCursorShape(uint16_t(cpu.reg(UC_X86_REG_CX))); return {};
    case 0x02:
        if (page != 0) return ServiceOutcome::unsupported(FormatText("INT 10h AH=02h on video page %u", page));
        screen.setCursor(uint8_t(cpu.reg(UC_X86_REG_DL)), uint8_t(cpu.reg(UC_X86_REG_DH)));
        return {};
    case 0x03:
        if (page != 0) return ServiceOutcome::unsupported(FormatText("INT 10h AH=03h on video page %u", page));
        cpu.setReg(UC_X86_REG_CX, screen.cursorShape());
        // Row in DH, column in DL: row 5, column 10 gives 050Ah.
        cpu.setReg(UC_X86_REG_DX, uint32_t(screen.row()) << 8 | screen.column());
        return {};
    default: return ServiceOutcome::unsupported(FormatText("INT 10h AH=%02Xh", ah));
    }
}

ServiceOutcome SystemServices(EmulatedCpu& cpu, sim::Machine& machine) {
    const uint8_t ah = uint8_t(cpu.reg(UC_X86_REG_AH));
    if (ah != 0x86) return ServiceOutcome::unsupported(FormatText("INT 15h AH=%02Xh", ah));
    // CX is the high word: CX=000Fh, DX=4240h gives 000F4240h, or 1,000,000 microseconds.
    const uint32_t microseconds = uint32_t(cpu.reg(UC_X86_REG_CX) & 0xFFFF) << 16 | (cpu.reg(UC_X86_REG_DX) & 0xFFFF);
    // Widened first, as the nanoseconds outgrow 32 bits from 4,294,968 microseconds on.
    machine.passTime(uint64_t(microseconds) * 1000);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    cpu.setCarry(false);
    return {};
}

ServiceOutcome PciBios(EmulatedCpu& cpu, sim::Machine& machine) {
    const uint16_t ax = uint16_t(cpu.reg(UC_X86_REG_AX));
    sim::PciResult r;
    if (ax == 0xB102) {
        r = machine.pciFindDevice(uint16_t(cpu.reg(UC_X86_REG_DX)), uint16_t(cpu.reg(UC_X86_REG_CX)),
                                  uint16_t(cpu.reg(UC_X86_REG_SI)));
        // A failed search leaves the caller's BX untouched.
        if (!r.carry) cpu.setReg(UC_X86_REG_BX, uint32_t(r.bh) << 8 | r.bl);
    } else if (ax == 0xB109) {
        r = machine.pciReadConfigWord(uint16_t(cpu.reg(UC_X86_REG_BX)), uint16_t(cpu.reg(UC_X86_REG_DI)));
        if (!r.carry) cpu.setReg(UC_X86_REG_CX, r.cx);
    } else {
        return ServiceOutcome::unsupported(FormatText("INT 1Ah AX=%04Xh", ax));
    }
    // Set on success and failure alike; writing AH alone preserves AL.
    cpu.setReg(UC_X86_REG_AH, r.ah);
    cpu.setCarry(r.carry);
    return {};
}

}  // namespace tvnpc

/*
 * Takes a DOS call from the processor's registers, carries it out and leaves the answer in
 * registers and emulated memory. call() picks the handler by AH; handlers fetch names and data
 * through the segment helpers and pass the work to DosFiles, Console or the clock. Those whose DOS
 * function can fail end in finish(), and set any further result register only after success. An
 * unsupported outcome returns before finish(), so the program gets no DOS error for it.
 */
#include "tools/tvnpc/dos_services.h"

#include <vector>

#include "tools/common/format_text.h"

namespace tvnpc {

namespace {

constexpr uint16_t STDIN = 0, STDOUT = 1, STDERR = 2;
constexpr size_t MAX_NAME = 128;       // DOS reads at most this much of a path name
constexpr size_t MAX_PRINTED = 0x10000;  // a "$" string cannot be longer than the segment

}  // namespace

// DS=1234h and offset 0010h give 12350h. The sum can pass 1 MiB (FFFFh:FFFFh is 10FFEFh) and is
// not cut to 20 bits here; the processor object sends such addresses through the machine.
uint32_t DosServices::dataAddress(uint16_t offset) const {
    return uint32_t(cpu_.reg(UC_X86_REG_DS)) * 16 + offset;
}

std::string DosServices::nameIn(uint16_t segment, uint16_t offset) const {
    std::string name;
    for (size_t i = 0; i < MAX_NAME; ++i) {
        char c = 0;
        // The offset wraps inside the segment: after FFFFh comes 0000h. Going byte by byte, the
        // loop reads nothing behind the terminator.
        cpu_.read(uint32_t(segment) * 16 + uint16_t(offset + i), &c, 1);
        if (c == 0) break;
        name += c;
    }
    return name;
}

std::string DosServices::nameAt(uint16_t offset) const { return nameIn(uint16_t(cpu_.reg(UC_X86_REG_DS)), offset); }

std::string DosServices::extraNameAt(uint16_t offset) const {
    return nameIn(uint16_t(cpu_.reg(UC_X86_REG_ES)), offset);
}

// The INT did not go through the vector table, so no IRET brings back old flags and the carry set
// here is what the program sees. AX gets only the low 16 bits of a value; a caller with a wider
// one stores the rest itself.
void DosServices::finish(const DosResult& result) {
    cpu_.setCarry(result.error != 0);
    cpu_.setReg(UC_X86_REG_AX, result.error ? result.error : uint16_t(result.value));
}

ServiceOutcome DosServices::call() {
    const uint8_t ah = uint8_t(cpu_.reg(UC_X86_REG_AX) >> 8);
    const uint8_t al = uint8_t(cpu_.reg(UC_X86_REG_AX));
    const uint16_t bx = uint16_t(cpu_.reg(UC_X86_REG_BX));
    const uint16_t dx = uint16_t(cpu_.reg(UC_X86_REG_DX));
    switch (ah) {
    case 0x09: return printString();
    case 0x2A: return date();
    case 0x2C: return time();
    case 0x3C: finish(files_.create(nameAt(dx))); return {};
    case 0x3D: finish(files_.open(nameAt(dx), al)); return {};
    case 0x3E:
        if (bx < DosFiles::FIRST_FILE_HANDLE)
            return ServiceOutcome::unsupported(FormatText("INT 21h AH=3Eh on device handle %u", bx));
        finish(files_.close(bx));
        return {};
    case 0x3F: return read();
    case 0x41: finish(files_.remove(nameAt(dx))); return {};
    case 0x56: finish(files_.rename(nameAt(dx), extraNameAt(uint16_t(cpu_.reg(UC_X86_REG_DI))))); return {};
    case 0x68:
        if (bx < DosFiles::FIRST_FILE_HANDLE)
            return ServiceOutcome::unsupported(FormatText("INT 21h AH=68h on device handle %u", bx));
        finish(files_.commit(bx));
        return {};
    case 0x40: return write();
    case 0x42: return seek();
    case 0x43: return attributes();
    case 0x44: return deviceInformation();
    case 0x4C:
        // Files the program left open are closed before the exit outcome ends the run. AX=4C01h
        // gives status 1.
        files_.closeAll();
        return ServiceOutcome::exit(al);
    default: return ServiceOutcome::unsupported(FormatText("INT 21h AH=%02Xh", ah));
    }
}

ServiceOutcome DosServices::printString() {
    const uint16_t dx = uint16_t(cpu_.reg(UC_X86_REG_DX));
    std::string text;
    // The text ends at "$", which is not printed; a zero byte is text like any other. Without a
    // "$" the loop takes each of the 65536 offsets once, wrapping past FFFFh, and prints them all.
    for (size_t i = 0; i < MAX_PRINTED; ++i) {
        char c = 0;
        cpu_.read(dataAddress(uint16_t(dx + i)), &c, 1);
        if (c == '$') break;
        text += c;
    }
    console_.write(STDOUT, text.data(), text.size());
    return {};
}

ServiceOutcome DosServices::date() {
    // One snapshot serves all three registers, so they belong to the same moment. 31 December
    // gives DX=0C1Fh.
    const sim::Clock now = clock_.now();
    cpu_.setReg(UC_X86_REG_CX, now.year);
    cpu_.setReg(UC_X86_REG_DX, uint32_t(now.month) << 8 | now.day);
    cpu_.setReg(UC_X86_REG_AL, now.dayOfWeek);
    return {};
}

ServiceOutcome DosServices::time() {
    const sim::Clock now = clock_.now();
    cpu_.setReg(UC_X86_REG_CX, uint32_t(now.hour) << 8 | now.minute);
    cpu_.setReg(UC_X86_REG_DX, uint32_t(now.second) << 8 | now.hundredths);
    cpu_.setReg(UC_X86_REG_AL, 0);
    return {};
}

ServiceOutcome DosServices::read() {
    const uint16_t handle = uint16_t(cpu_.reg(UC_X86_REG_BX));
    const uint16_t count = uint16_t(cpu_.reg(UC_X86_REG_CX));
    std::vector<uint8_t> buffer(count);
    DosResult result;
    // Handle 0 must be tested before the range check below, which would refuse it as a device
    // handle.
    if (handle == STDIN || files_.isConsole(handle)) {
        result.value = uint32_t(console_.read(buffer.data(), count));
    } else if (handle < DosFiles::FIRST_FILE_HANDLE) {
        return ServiceOutcome::unsupported(FormatText("INT 21h AH=3Fh on device handle %u", handle));
    } else {
        result = files_.read(handle, buffer.data(), count);
    }
    // Only the bytes delivered go to DS:DX: a request for 512 that yields 100 changes 100 bytes
    // and returns AX=100. After an error the program's buffer stays as it was.
    if (!result.error) cpu_.write(dataAddress(uint16_t(cpu_.reg(UC_X86_REG_DX))), buffer.data(), result.value);
    finish(result);
    return {};
}

ServiceOutcome DosServices::write() {
    const uint16_t handle = uint16_t(cpu_.reg(UC_X86_REG_BX));
    const uint16_t count = uint16_t(cpu_.reg(UC_X86_REG_CX));
    std::vector<uint8_t> buffer(count);
    cpu_.read(dataAddress(uint16_t(cpu_.reg(UC_X86_REG_DX))), buffer.data(), count);
    DosResult result;
    if (handle == STDOUT || handle == STDERR || files_.isConsole(handle)) {
        console_.write(handle == STDERR ? STDERR : STDOUT, buffer.data(), count);
        // The program is told that all bytes were written, whatever became of the console output.
        result.value = count;
    } else if (handle < DosFiles::FIRST_FILE_HANDLE) {
        return ServiceOutcome::unsupported(FormatText("INT 21h AH=40h on device handle %u", handle));
    } else {
        result = files_.write(handle, buffer.data(), count);
    }
    finish(result);
    return {};
}

ServiceOutcome DosServices::seek() {
    const uint16_t handle = uint16_t(cpu_.reg(UC_X86_REG_BX));
    if (handle < DosFiles::FIRST_FILE_HANDLE)
        return ServiceOutcome::unsupported(FormatText("INT 21h AH=42h on device handle %u", handle));
    const uint8_t origin = uint8_t(cpu_.reg(UC_X86_REG_AX));
    // CX:DX is one signed 32-bit number: CX=FFFFh with DX=FFF0h is -16, a move backwards.
    const int32_t distance = int32_t(cpu_.reg(UC_X86_REG_CX) << 16 | (cpu_.reg(UC_X86_REG_DX) & 0xFFFF));
    const DosResult result = files_.seek(handle, origin, distance);
    finish(result);
    // The position comes back in DX:AX: 00012345h gives AX=2345h from finish() and DX=0001h here.
    // After an error DX keeps its value.
    if (!result.error) cpu_.setReg(UC_X86_REG_DX, result.value >> 16);
    return {};
}

ServiceOutcome DosServices::attributes() {
    const uint8_t al = uint8_t(cpu_.reg(UC_X86_REG_AX));
    if (al != 0x00) return ServiceOutcome::unsupported(FormatText("INT 21h AX=43%02Xh", al));
    const DosResult result = files_.attributes(nameAt(uint16_t(cpu_.reg(UC_X86_REG_DX))));
    finish(result);
    if (!result.error) cpu_.setReg(UC_X86_REG_CX, result.value);
    return {};
}

// IOCTL function 0 only: the standard handles are the console, a file handle
// tells whether it is a device.
ServiceOutcome DosServices::deviceInformation() {
    const uint8_t al = uint8_t(cpu_.reg(UC_X86_REG_AX));
    if (al != 0x00) return ServiceOutcome::unsupported(FormatText("INT 21h AX=44%02Xh", al));
    const uint16_t handle = uint16_t(cpu_.reg(UC_X86_REG_BX));
    constexpr uint16_t CONSOLE_INFO = 0x80 | 0x03;  // a character device: standard input and output
    // Device handles are answered here with 83h, without asking DosFiles, so this branch cannot
    // fail.
    const DosResult result = handle < DosFiles::FIRST_FILE_HANDLE ? DosResult{0, CONSOLE_INFO} : files_.information(handle);
    finish(result);
    if (!result.error) cpu_.setReg(UC_X86_REG_DX, result.value);
    return {};
}

}  // namespace tvnpc

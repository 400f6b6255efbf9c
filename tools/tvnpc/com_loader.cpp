#include "tools/tvnpc/com_loader.h"

namespace tvnpc {

namespace {

constexpr size_t MAX_TAIL = 126;  // length byte at 80h, text from 81h, CR at most at FFh
constexpr uint16_t STACK_TOP = 0xFFFE;
constexpr uint16_t TOP_OF_MEMORY = 0xA000;  // the segment behind the program's memory (640 KiB)
constexpr uint32_t INITIAL_FLAGS = 0x0202;  // interrupts enabled

uint32_t Linear(uint16_t segment, uint16_t offset) { return uint32_t(segment) * 16 + offset; }

std::vector<uint8_t> ProgramSegmentPrefix(const std::string& tail) {
    std::vector<uint8_t> psp(0x100, 0);
    psp[0x00] = 0xCD;  // INT 20h, where a near return to offset 0 ends up
    psp[0x01] = 0x20;
    psp[0x02] = uint8_t(TOP_OF_MEMORY);
    psp[0x03] = uint8_t(TOP_OF_MEMORY >> 8);
    psp[0x2C] = uint8_t(ENVIRONMENT_SEGMENT);
    psp[0x2D] = uint8_t(ENVIRONMENT_SEGMENT >> 8);
    psp[0x50] = 0xCD;  // INT 21h; RETF: the far call entry into DOS
    psp[0x51] = 0x21;
    psp[0x52] = 0xCB;
    for (size_t fcb : {0x5C, 0x6C}) std::fill(psp.begin() + long(fcb + 1), psp.begin() + long(fcb + 12), ' ');
    psp[0x80] = uint8_t(tail.size());
    std::copy(tail.begin(), tail.end(), psp.begin() + 0x81);
    psp[0x81 + tail.size()] = '\r';
    return psp;
}

// No variables, then the count 1 and the program's full name.
std::vector<uint8_t> Environment(const std::string& programName) {
    std::vector<uint8_t> env = {0, 0, 1, 0};
    const std::string path = "C:\\" + programName;
    env.insert(env.end(), path.begin(), path.end());
    env.push_back(0);
    return env;
}

}  // namespace

std::optional<std::string> CommandTail(const std::vector<std::string>& words) {
    std::string tail;
    for (const std::string& word : words) {
        const bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
        tail += quote ? " \"" + word + "\"" : " " + word;
    }
    if (tail.size() > MAX_TAIL) return std::nullopt;
    return tail;
}

bool LoadCom(EmulatedCpu& cpu, const std::vector<uint8_t>& image, const std::string& tail,
             const std::string& programName) {
    if (image.size() > MAX_COM_SIZE) return false;
    const std::vector<uint8_t> env = Environment(programName);
    if (env.size() > size_t(PROGRAM_SEGMENT - ENVIRONMENT_SEGMENT) * 16) return false;
    cpu.write(Linear(ENVIRONMENT_SEGMENT, 0), env.data(), env.size());
    const std::vector<uint8_t> psp = ProgramSegmentPrefix(tail);
    cpu.write(Linear(PROGRAM_SEGMENT, 0), psp.data(), psp.size());
    cpu.write(Linear(PROGRAM_SEGMENT, COM_ENTRY), image.data(), image.size());
    const uint16_t returnAddress = 0;
    cpu.write(Linear(PROGRAM_SEGMENT, STACK_TOP), &returnAddress, sizeof returnAddress);
    for (int segment : {UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) cpu.setReg(segment, PROGRAM_SEGMENT);
    cpu.setReg(UC_X86_REG_ESP, STACK_TOP);
    // What DOS leaves in the other registers: AX the drive check of the FCBs, CX 00FFh, DX the segment, SI the entry, DI the stack.
    cpu.setReg(UC_X86_REG_EAX, 0);
    cpu.setReg(UC_X86_REG_EBX, 0);
    cpu.setReg(UC_X86_REG_ECX, 0x00FF);
    cpu.setReg(UC_X86_REG_EDX, PROGRAM_SEGMENT);
    cpu.setReg(UC_X86_REG_ESI, COM_ENTRY);
    cpu.setReg(UC_X86_REG_EDI, STACK_TOP);
    cpu.setReg(UC_X86_REG_EBP, 0);
    cpu.setReg(UC_X86_REG_EFLAGS, INITIAL_FLAGS);
    return true;
}

}  // namespace tvnpc

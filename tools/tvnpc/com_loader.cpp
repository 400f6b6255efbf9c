#include "tools/tvnpc/com_loader.h"

#include "tools/common/format_text.h"

namespace tvnpc {

namespace {

constexpr size_t MAX_TAIL = 126;  // length byte at 80h, text from 81h, CR at most at FFh
constexpr uint16_t STACK_TOP = 0xFFFE;
constexpr uint16_t TOP_OF_MEMORY = 0xA000;  // the segment behind the program's memory (640 KiB)
constexpr uint32_t INITIAL_FLAGS = 0x0202;  // interrupts enabled
constexpr uint16_t ENVIRONMENT_PARAGRAPHS = 0x10;  // below the PSP

uint32_t Linear(uint16_t segment, uint16_t offset) { return uint32_t(segment) * 16 + offset; }

std::vector<uint8_t> ProgramSegmentPrefix(uint16_t environment, const std::string& tail) {
    std::vector<uint8_t> psp(0x100, 0);
    psp[0x00] = 0xCD;  // INT 20h, where a near return to offset 0 ends up
    psp[0x01] = 0x20;
    psp[0x02] = uint8_t(TOP_OF_MEMORY);
    psp[0x03] = uint8_t(TOP_OF_MEMORY >> 8);
    psp[0x2C] = uint8_t(environment);
    psp[0x2D] = uint8_t(environment >> 8);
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

std::optional<std::string> CommandTail(const std::vector<std::string>& words, std::string* why) {
    auto refuse = [why](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string tail;
    for (const std::string& word : words) {
        if (word.find('"') != std::string::npos)
            return refuse("the word '" + word + "' holds a double quote, which the program's start-up takes out");
        if (word.find('\r') != std::string::npos)
            return refuse("a word holds a carriage return, which ends a DOS command tail");
        const bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
        tail += quote ? " \"" + word + "\"" : " " + word;
    }
    if (tail.size() > MAX_TAIL) return refuse("the command line is longer than the 126 characters of a DOS command tail");
    return tail;
}

std::string LoadProblem(size_t size, uint32_t segment) {
    if (segment < MIN_PROGRAM_SEGMENT || segment > MAX_PROGRAM_SEGMENT)
        return FormatText("the program segment %04Xh is outside %04Xh to %04Xh", unsigned(segment),
                          MIN_PROGRAM_SEGMENT, MAX_PROGRAM_SEGMENT);
    if (size > MAX_COM_SIZE) return FormatText("the program (%zu bytes) does not fit into a .COM segment", size);
    return "";
}

bool LoadCom(EmulatedCpu& cpu, uint16_t segment, const std::vector<uint8_t>& image, const std::string& tail,
             const std::string& programName) {
    if (!LoadProblem(image.size(), segment).empty()) return false;
    const uint16_t environment = uint16_t(segment - ENVIRONMENT_PARAGRAPHS);
    const std::vector<uint8_t> env = Environment(programName);
    if (env.size() > size_t(ENVIRONMENT_PARAGRAPHS) * 16) return false;
    cpu.write(Linear(environment, 0), env.data(), env.size());
    const std::vector<uint8_t> psp = ProgramSegmentPrefix(environment, tail);
    cpu.write(Linear(segment, 0), psp.data(), psp.size());
    cpu.write(Linear(segment, COM_ENTRY), image.data(), image.size());
    const uint16_t returnAddress = 0;
    cpu.write(Linear(segment, STACK_TOP), &returnAddress, sizeof returnAddress);
    for (int reg : {UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) cpu.setReg(reg, segment);
    cpu.setReg(UC_X86_REG_ESP, STACK_TOP);
    // What DOS leaves in the other registers: AX the drive check of the FCBs, CX 00FFh, DX the segment, SI the entry, DI the stack.
    cpu.setReg(UC_X86_REG_EAX, 0);
    cpu.setReg(UC_X86_REG_EBX, 0);
    cpu.setReg(UC_X86_REG_ECX, 0x00FF);
    cpu.setReg(UC_X86_REG_EDX, segment);
    cpu.setReg(UC_X86_REG_ESI, COM_ENTRY);
    cpu.setReg(UC_X86_REG_EDI, STACK_TOP);
    cpu.setReg(UC_X86_REG_EBP, 0);
    cpu.setReg(UC_X86_REG_EFLAGS, INITIAL_FLAGS);
    return true;
}

}  // namespace tvnpc

/*
 * Assembles the processor, screen, console, drive C: and services around one machine, loads a
 * program and runs it to its end. The processor hands each interrupt to Parts::interrupt(), which
 * picks a service by vector; an outcome other than Done is kept in Parts::end and stops the
 * processor. run() then turns the engine's result and that outcome into a PcRun.
 */
#include "tools/tvnpc/emulated_pc.h"

#include "tools/common/format_text.h"
#include "tools/tvnpc/bios_services.h"
#include "tools/tvnpc/com_loader.h"
#include "tools/tvnpc/console.h"
#include "tools/tvnpc/dos_files.h"
#include "tools/tvnpc/dos_services.h"
#include "tools/tvnpc/emulated_cpu.h"

namespace tvnpc {

namespace {

constexpr uint8_t INT_VIDEO = 0x10, INT_SYSTEM = 0x15, INT_TIME_PCI = 0x1A, INT_DOS = 0x21;
constexpr uint8_t INT_OPCODE = 0xCD;


}  // namespace

// Members are built in the order declared below: console refers to screen, and dos to cpu, files
// and console, so those must come first. The interrupt handler captures this, so a Parts must stay
// at its address.
struct EmulatedPc::Parts {
    Parts(sim::Machine& m, const PcOptions& options)
        : machine(m),
          cpu(m, [this](uint8_t vector) { interrupt(vector); }),
          screen(m.ram),
          console(screen, options.inputFd, options.outputFd, options.errorFd),
          files(options.driveC, options.diskFaults, options.benchDir),
          dos(cpu, m.clock, files, console) {}

    void interrupt(uint8_t vector);
    // An INT instruction leaves IP behind its two bytes; a processor exception does not.
    bool softwareInterrupt(uint8_t vector) const;

    sim::Machine& machine;
    EmulatedCpu cpu;
    TextScreen screen;
    Console console;
    DosFiles files;
    DosServices dos;
    ServiceOutcome end;  // how the run ended, once the CPU is stopped
};

bool EmulatedPc::Parts::softwareInterrupt(uint8_t vector) const {
    uint8_t bytes[2] = {};
    const uint32_t ip = cpu.reg(UC_X86_REG_IP);
    if (ip < 2) return false;
    cpu.read(uint32_t(cpu.reg(UC_X86_REG_CS)) * 16 + ip - 2, bytes, 2);
    // INT 21h at offset 0150h leaves IP=0152h with the bytes CDh 21h in front of it. Both must
    // match: an exception behind some other INT is no call.
    return bytes[0] == INT_OPCODE && bytes[1] == vector;
}

void EmulatedPc::Parts::interrupt(uint8_t vector) {
    ServiceOutcome outcome;
    // Tested first because the numbers overlap: vector 10h is the video BIOS, but also the
    // coprocessor error exception.
    if (!softwareInterrupt(vector))
        outcome = ServiceOutcome::stop(FormatText("processor exception %02Xh at %04X:%04X", vector,
                                                  cpu.reg(UC_X86_REG_CS), cpu.reg(UC_X86_REG_IP)));
    else if (vector == INT_DOS)
        outcome = dos.call();
    else if (vector == INT_VIDEO)
        outcome = VideoBios(cpu, screen);
    else if (vector == INT_SYSTEM)
        outcome = SystemServices(cpu, machine);
    else if (vector == INT_TIME_PCI)
        outcome = PciBios(cpu, machine);
    else
        outcome = ServiceOutcome::unsupported(FormatText("INT %02Xh", vector));
    if (outcome.kind == ServiceOutcome::Done) return;
    end = outcome;
    cpu.stop();
}

EmulatedPc::EmulatedPc(sim::Machine& machine, PcOptions options)
    : parts_(std::make_unique<Parts>(machine, options)), programSegment_(options.programSegment) {
    if (options.countInstructions) parts_->cpu.countInstructions();
}

// Defined here because unique_ptr needs the complete Parts to delete it.
EmulatedPc::~EmulatedPc() = default;

const TextScreen& EmulatedPc::screen() const { return parts_->screen; }

PcRun EmulatedPc::run(const std::vector<uint8_t>& program, const std::string& programName,
                      const std::vector<std::string>& words) {
    PcRun result;
    auto stopped = [&result](std::string why) {
        result.status = PcRun::STOPPED;
        result.stopped = std::move(why);
        return result;
    };
    std::string why;
    const std::optional<std::string> tail = CommandTail(words, &why);
    if (!tail) return stopped(why);
    why = LoadProblem(program.size(), programSegment_);
    if (!why.empty()) return stopped(why);
    Parts& p = *parts_;
    p.screen.reset();
    LoadCom(p.cpu, programSegment_, program, *tail, programName);
    if (p.machine.virtual8086) p.cpu.enterVirtual8086();
    // Stands unless a handler stores another outcome, so an engine that returns by itself is not
    // taken for a program that ended.
    p.end = ServiceOutcome::stop("the processor stopped before the program ended");
    std::string error;
    const bool ran = p.cpu.run(programSegment_, COM_ENTRY, error);
    // Read before the checks below, so that a stopped run reports its count too.
    result.instructions = p.cpu.instructions();
    if (!ran)
        return stopped(FormatText("the processor stopped at %04X:%04X: %s", p.cpu.reg(UC_X86_REG_CS),
                               p.cpu.reg(UC_X86_REG_IP), error.c_str()));
    if (p.end.kind == ServiceOutcome::Stop) return stopped(p.end.why);
    // A program may return 3 itself; an empty stopped text tells that from a run the PC had to
    // stop.
    result.status = p.end.status;
    return result;
}

}  // namespace tvnpc

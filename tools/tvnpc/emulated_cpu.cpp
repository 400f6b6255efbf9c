#include "tools/tvnpc/emulated_cpu.h"

#include <algorithm>
#include <stdexcept>

namespace tvnpc {

namespace {

// Everything from 1 MiB to the top of the 32-bit address space.
constexpr uint64_t HIGH_MEMORY_SIZE = 0x100000000ull - EmulatedCpu::LOW_MEMORY;
constexpr uint32_t CARRY_FLAG = 0x0001;
constexpr uint32_t IOPL_3 = 0x3000;
constexpr uint32_t VM_FLAG = 0x20000;
constexpr uint32_t CR0_PE = 0x0001;
constexpr uint32_t PAGE_SIZE = 0x1000;  // the engine's

}  // namespace

EmulatedCpu::EmulatedCpu(sim::Machine& machine, InterruptHandler onInterrupt)
    : machine_(machine), onInterrupt_(std::move(onInterrupt)) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
    // unicorn 2.0 sends every store to writable RAM through a slow path that
    // looks for translated code to invalidate, with several allocations per
    // store, whether the page holds code or not. So the first MiB starts out
    // as data the engine may only read: a store reaches RAM through
    // StoreToData, cheaply. A page becomes plain RAM (allowExecution) when the
    // processor first fetches from it, before any of its code is translated,
    // and its stores take the engine's own path, which sees a program change
    // its code. Pages that only hold data, the program's own among them, keep
    // the cheap path.
    check(uc_mem_map_ptr(uc_, 0, LOW_MEMORY, UC_PROT_READ, machine_.ram.data()), "mapping the first MiB");
    check(uc_mmio_map(uc_, LOW_MEMORY, HIGH_MEMORY_SIZE, HighRead, this, HighWrite, this),
          "mapping the memory above 1 MiB");
    uc_hook hook;
    check(uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(PortIn), this, 1, 0, UC_X86_INS_IN),
          "hooking IN");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(PortOut), this, 1, 0, UC_X86_INS_OUT),
          "hooking OUT");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(Interrupt), this, 1, 0), "hooking INT");
    check(uc_hook_add(uc_, &hook, UC_HOOK_MEM_WRITE_PROT, reinterpret_cast<void*>(StoreToData), this, 0,
                      LOW_MEMORY - 1),
          "hooking stores to data pages");
    check(uc_hook_add(uc_, &hook, UC_HOOK_MEM_FETCH_PROT, reinterpret_cast<void*>(FetchFromData), this, 0,
                      LOW_MEMORY - 1),
          "hooking fetches from data pages");
    // Run until a handler stops the engine, wherever the program goes.
    check(uc_ctl_exits_enable(uc_), "enabling exits");
}

EmulatedCpu::~EmulatedCpu() { uc_close(uc_); }

void EmulatedCpu::check(uc_err err, const char* what) const {
    if (err != UC_ERR_OK) throw std::runtime_error(std::string("unicorn: ") + what + ": " + uc_strerror(err));
}

uint32_t EmulatedCpu::reg(int id) const {
    // Cleared first, because the engine fills in only the register's own width; the upper bits of
    // a 16-bit register then read as 0.
    uint64_t value = 0;
    check(uc_reg_read(uc_, id, &value), "reading a register");
    return uint32_t(value);
}

void EmulatedCpu::setReg(int id, uint32_t value) {
    uint64_t wide = value;
    check(uc_reg_write(uc_, id, &wide), "writing a register");
}

bool EmulatedCpu::carry() const { return reg(UC_X86_REG_EFLAGS) & CARRY_FLAG; }

void EmulatedCpu::setCarry(bool set) {
    // Only carry changes; the other flags belong to the program and must survive a service call.
    const uint32_t flags = reg(UC_X86_REG_EFLAGS);
    setReg(UC_X86_REG_EFLAGS, set ? flags | CARRY_FLAG : flags & ~CARRY_FLAG);
}

void EmulatedCpu::read(uint32_t linear, void* data, size_t size) const {
    check(uc_mem_read(uc_, linear, data, size), "reading memory");
}

void EmulatedCpu::write(uint32_t linear, const void* data, size_t size) {
    check(uc_mem_write(uc_, linear, data, size), "writing memory");
}

void EmulatedCpu::enterVirtual8086() {
    // The VM flag works only in protected mode, so PE is set first. With an IOPL below 3, an INT
    // in virtual-8086 mode would raise a general protection fault instead of arriving with its own
    // number.
    setReg(UC_X86_REG_CR0, reg(UC_X86_REG_CR0) | CR0_PE);
    setReg(UC_X86_REG_EFLAGS, reg(UC_X86_REG_EFLAGS) | VM_FLAG | IOPL_3);
}

// Call this once: a second hook would count each instruction twice. The counter is never reset, so
// it runs on over several runs.
void EmulatedCpu::countInstructions() {
    uc_hook hook;
    check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(Instruction), this, 1, 0),
          "hooking instructions");
}

std::vector<uc_mem_region> EmulatedCpu::lowRegions() const {
    uc_mem_region* regions = nullptr;
    uint32_t count = 0;
    check(uc_mem_regions(uc_, &regions, &count), "listing the mapped regions");
    std::vector<uc_mem_region> low;
    for (uint32_t i = 0; i < count; ++i)
        if (regions[i].begin < LOW_MEMORY) low.push_back(regions[i]);
    uc_free(regions);
    return low;
}

void EmulatedCpu::allowExecution(uint32_t page) {
    check(uc_mem_protect(uc_, page, PAGE_SIZE, UC_PROT_ALL), "allowing execution");
    const std::vector<uc_mem_region> regions = lowRegions();
    // The page joins the executable regions next to it in one region: each
    // region costs the engine time on every TLB refill and code lookup. Their
    // translations go first: the engine keys them to the memory of a region,
    // is not known to drop them when it unmaps the region, and a later region
    // that reuses that memory could find them again, stale.
    uint64_t begin = page, end = uint64_t(page) + PAGE_SIZE;
    int executable = 0;
    for (const uc_mem_region& r : regions) {
        if (r.perms != UC_PROT_ALL || r.end + 1 < begin || r.begin > end) continue;
        check(uc_ctl_remove_cache(uc_, r.begin, r.end + 1), "dropping translated code");
        begin = std::min<uint64_t>(begin, r.begin);
        end = std::max<uint64_t>(end, r.end + 1);
        ++executable;
    }
    if (executable > 1) {
        check(uc_mem_unmap(uc_, begin, end - begin), "joining executable pages");
        check(uc_mem_map_ptr(uc_, begin, end - begin, UC_PROT_ALL, machine_.ram.data() + begin),
              "joining executable pages");
    }
    // The engine splits the read-only region around the page, and a piece it
    // maps anew can be read-only to the program only: after StoreToData the
    // engine stores again, through its slow path. Protecting each read-only
    // piece whole again (a whole region is not split) makes it drop them.
    for (const uc_mem_region& r : regions)
        if (r.perms == UC_PROT_READ)
            check(uc_mem_protect(uc_, r.begin, r.end - r.begin + 1, UC_PROT_READ), "keeping data pages read-only");
}

bool EmulatedCpu::run(uint16_t cs, uint16_t ip, std::string& error) {
    setReg(UC_X86_REG_CS, cs);
    // The engine takes the linear address and derives IP from it and CS.
    uint64_t start = uint32_t(cs) * 16 + ip;
    std::optional<uint32_t> madeExecutable;
    for (;;) {
        fetchFromData_.reset();
        const uc_err err = uc_emu_start(uc_, start, 0, 0, 0);
        if (err == UC_ERR_OK) return true;
        // The engine stops before it translates code from a data page, with
        // nothing of the block it was translating run, and EIP at its start.
        // The run goes on from there with the page executable (the regions
        // cannot change inside a hook). In 16-bit mode the engine takes the
        // start as CS * 16 + EIP, whatever the mode and CS's base.
        const uint32_t page = fetchFromData_.value_or(0) & ~(PAGE_SIZE - 1);
        if (err != UC_ERR_FETCH_PROT || !fetchFromData_ || madeExecutable == page) {
            error = uc_strerror(err);
            return false;
        }
        allowExecution(page);
        madeExecutable = page;
        start = uint64_t(reg(UC_X86_REG_CS)) * 16 + reg(UC_X86_REG_EIP);
    }
}

void EmulatedCpu::stop() { uc_emu_stop(uc_); }

uint32_t EmulatedCpu::PortIn(uc_engine*, uint32_t port, int size, void* self) {
    return static_cast<EmulatedCpu*>(self)->machine_.portRead(uint16_t(port), unsigned(size));
}

void EmulatedCpu::PortOut(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
    static_cast<EmulatedCpu*>(self)->machine_.portWrite(uint16_t(port), unsigned(size), value);
}

uint64_t EmulatedCpu::HighRead(uc_engine*, uint64_t offset, unsigned size, void* self) {
    // The engine passes an offset into the mapped region, not an address: offset 0 is 100000h.
    return static_cast<EmulatedCpu*>(self)->machine_.memoryRead(uint32_t(LOW_MEMORY + offset), size);
}

void EmulatedCpu::HighWrite(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self) {
    static_cast<EmulatedCpu*>(self)->machine_.memoryWrite(uint32_t(LOW_MEMORY + offset), size, uint32_t(value));
}

bool EmulatedCpu::StoreToData(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t value, void* self) {
    sim::ZeroedMemory& ram = static_cast<EmulatedCpu*>(self)->machine_.ram;
    // A store that runs past 1 MiB comes here for its first bytes; the engine
    // sends it again byte by byte, and the bytes above 1 MiB go to the machine.
    for (int i = 0; i < size && address + i < LOW_MEMORY; ++i) ram[address + i] = uint8_t(uint64_t(value) >> (8 * i));
    return true;
}

bool EmulatedCpu::FetchFromData(uc_engine*, uc_mem_type, uint64_t address, int, int64_t, void* self) {
    static_cast<EmulatedCpu*>(self)->fetchFromData_ = uint32_t(address);
    return false;
}

void EmulatedCpu::Interrupt(uc_engine*, uint32_t vector, void* self) {
    static_cast<EmulatedCpu*>(self)->onInterrupt_(uint8_t(vector));
}

void EmulatedCpu::Instruction(uc_engine*, uint64_t, uint32_t, void* self) {
    ++static_cast<EmulatedCpu*>(self)->instructions_;
}

}  // namespace tvnpc

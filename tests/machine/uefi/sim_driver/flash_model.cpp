/*
 * Plays a flash controller and its part behind register reads and writes. A go write decodes a
 * command word and calls Start, which carries out the whole command on the flash bytes at once
 * through Transfer; later reads of the control register only act out the delay. Two delays are
 * kept apart: the controller's (running, readsLeft) and the part's write cycle (Busy). Reset must
 * come before any other call. A protocol break is counted through SimProtocolFault, and the access
 * often still goes on afterwards.
 */
#include "tests/machine/uefi/sim_driver/flash_model.h"

namespace {

const uint8_t OP_WRSR = 0x01, OP_PP = 0x02, OP_READ = 0x03, OP_WRDI = 0x04, OP_RDSR = 0x05, OP_WREN = 0x06;
// SR_WRITABLE has one bit more than SR_PROTECT, 0x10: a status write can store it, but it protects
// nothing.
const uint8_t SR_BUSY = 0x01, SR_LATCH = 0x02, SR_PROTECT = 0x8C, SR_WRITABLE = 0x9C;
const uint32_t SECTOR_BYTES = 0x10000;

// The I/O kind's registers and control bits.
const uint32_t IO_CONTROL = 0x10, IO_COMMAND = 0x14, IO_DATA = 0x18;
const uint32_t CTRL_ARM = 0x20000000, CTRL_GO = 0x00100000;
// The memory kind's.
const uint32_t MEM_CONTROL = 0xC800, MEM_ADDRESS = 0xC804, MEM_WRITE_DATA = 0xC808, MEM_READ_DATA = 0xC80C;
const uint32_t MEM_GO = 0x00000001;

struct PartOpcodes {
    uint8_t sectorErase, chipErase, identify;
    uint16_t identifier;
};

// Any value other than the three named ones selects the fourth part.
PartOpcodes OpcodesOf(uint32_t chip) {
    switch (chip) {
        case SIM_AT25F2048: return {0x52, 0x62, 0x15, 0x631F};
        case SIM_WINBOND: return {0x20, 0xC7, 0xAB, 0x1212};
        case SIM_PM25LV020: return {0xD8, 0xC7, 0xAB, 0x7D9D};
        default: return {0xD8, 0xC7, 0x90, 0x119D};
    }
}

// Every opcode of the four parts has one shape: read or not, address phase
// or not, and a data length (the data commands any length up to 4).
bool ShapeFits(uint8_t opcode, bool read, bool hasAddress, unsigned length) {
    struct Shape {
        bool read, address;
        unsigned minLength, maxLength;
    } shape;
    // Accepts the opcodes of all four parts, whichever is fitted. Transfer then compares with the
    // fitted part's own: 0x20 sent to SIM_AT25F2048 has a valid shape but erases nothing.
    switch (opcode) {
        case OP_WREN: case OP_WRDI: shape = {false, false, 0, 0}; break;
        case OP_RDSR: shape = {true, false, 1, 1}; break;
        case OP_WRSR: shape = {false, false, 1, 1}; break;
        case OP_READ: shape = {true, true, 0, 4}; break;
        case OP_PP: shape = {false, true, 0, 4}; break;
        case 0x52: case 0x20: case 0xD8: shape = {false, true, 0, 0}; break;
        case 0x62: case 0xC7: shape = {false, false, 0, 0}; break;
        case 0x15: case 0xAB: case 0x90: shape = {true, true, 2, 2}; break;
        default: return false;
    }
    return read == shape.read && hasAddress == shape.address && length >= shape.minLength &&
           length <= shape.maxLength;
}

// For faults that are switches, where 0 also means off. Faults that name a place, such as
// readFlipAt, are compared directly instead, because 0 is a real address there.
bool Set(uint32_t field) { return field != SIM_NONE && field != 0; }

}  // namespace

// The setup is copied, but the flash is not: commands change the caller's buffer in place, so it
// must outlive the model's use. A real-time busy period is the driver's state and is not ended
// here.
void FlashModel::Reset(const SimAdapter& adapter, unsigned adapterNumber, uint8_t* flash) {
    setup = adapter;
    number = adapterNumber;
    contents = flash;
    status = uint8_t(adapter.flashStatus);
    busyReadsLeft = 0;
    stuckBusy = false;
    running = hung = false;
    readsLeft = 0;
    txData = rxData = 0;
    step = IDLE;
    commandWord = addressRegister = control = 0;
    addressWritten = false;
}

// Matches the first port of each register only. A bar of 0xE001 gives base 0xE000 and ports
// 0xE010, 0xE014 and 0xE018.
bool FlashModel::ClaimsPort(uint64_t port) const {
    return setup.kind == SIM_IO && (port == IoBase() + IO_CONTROL || port == IoBase() + IO_COMMAND ||
                                   port == IoBase() + IO_DATA);
}

// Unaligned addresses inside the window are claimed too, so that ReadMemory and WriteMemory can
// count them as faults.
bool FlashModel::ClaimsAddress(uint64_t address) const {
    return setup.kind == SIM_MEMORY && address >= MemoryBase() + MEM_CONTROL && address < MemoryBase() + MEM_READ_DATA + 4;
}

// The busy bit is worked out at each read, never taken from `status`. Stuck protection bits are
// added last, so no status write can clear them.
uint8_t FlashModel::StatusRegister() const {
    const uint8_t stuck = uint8_t(setup.faults.stuckProtection & SR_PROTECT);
    return uint8_t((status & ~SR_BUSY) | (Busy() ? SR_BUSY : 0) | stuck);
}

bool FlashModel::Busy() const {
    return Set(setup.faults.alwaysBusy) || busyReadsLeft > 0 || stuckBusy || SimRealTimeBusy(number);
}

// Any one protection bit covers the whole flash; there are no partly protected ranges.
bool FlashModel::Protected() const { return (StatusRegister() & SR_PROTECT) != 0; }

// Also runs when protection refused the program or erase: the latch is spent and the part turns
// busy all the same.
void FlashModel::EndWriteCycle(bool erase) {
    status &= ~SR_LATCH;
    busyReadsLeft = setup.busyReads;
    if (erase && setup.eraseMicroseconds) SimStartRealTimeBusy(number, setup.eraseMicroseconds);
}

// Reading has a side effect: it is the only thing that finishes a command. With completionReads 2,
// two reads show the go bit and the third shows it clear. A hung command shows it until the next
// Start or Reset.
bool FlashModel::GoBitOnRead() {
    if (running) {
        if (readsLeft == 0)
            running = false;
        else
            --readsLeft;
    }
    return running || hung;
}

// Callers must have limited the length to 4, the size of the buffers below.
void FlashModel::Start(uint8_t opcode, bool read, unsigned length, bool hasAddress, uint32_t address) {
    if (!ShapeFits(opcode, read, hasAddress, length)) SimProtocolFault("a command of a shape no part's opcode has");
    running = true;
    readsLeft = setup.completionReads;
    hung = Set(setup.faults.goStuck) || setup.faults.goStuckOpcode == opcode;
    // A command hung by a fault never reaches the part, so flash and status stay as they were.
    if (hung) return;
    // Bytes the part does not drive read as 0xFF: a one-byte status of 0x02 leaves 0xFFFFFF02 in
    // rxData.
    uint8_t out[4], in[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The lowest byte goes first: 0x44332211 programs 0x11 at the address itself.
    for (unsigned i = 0; i < 4; ++i) out[i] = uint8_t(txData >> (8 * i));
    if (!Transfer(opcode, hasAddress, address, out, read ? 0 : length, in, read ? length : 0)) {
        hung = true;  // nothing on the bus acknowledges the transaction
        return;
    }
    if (read) rxData = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// False means that no part is there. A command the part ignores still returns true, so the
// controller completes normally.
bool FlashModel::Transfer(uint8_t opcode, bool hasAddress, uint32_t address, const uint8_t* out, unsigned outLength,
                          uint8_t* in, unsigned inLength) {
    const SimFaults& faults = setup.faults;
    if (Set(faults.noPart)) return false;
    const PartOpcodes own = OpcodesOf(setup.chip);
    // Must stay ahead of the Busy test, since these reads are what counts the busy time down. The
    // count drops after the answer is made: with busyReads 3, three reads show busy and the fourth
    // does not.
    if (opcode == OP_RDSR) {
        if (SimRealTimeBusy(number)) SimBusyStatusRead();
        for (unsigned i = 0; i < inLength; ++i) in[i] = StatusRegister();
        if (busyReadsLeft > 0) --busyReadsLeft;
        return true;
    }
    if (Busy()) return true;  // a part in a write cycle answers status reads only
    const bool latch = status & SR_LATCH;
    bool cycle = true;
    if (opcode == own.identify) {
        const uint16_t id = faults.identifier != SIM_NONE ? uint16_t(faults.identifier) : own.identifier;
        // Low byte first: 0x631F is sent as 0x1F, 0x63.
        for (unsigned i = 0; i < inLength; ++i) in[i] = uint8_t(i % 2 ? id >> 8 : id);
        cycle = false;
    } else if (opcode == OP_WREN) {
        if (!Set(faults.latchNeverSets)) status |= SR_LATCH;
        cycle = false;
    } else if (opcode == OP_WRDI) {
        status &= ~SR_LATCH;
        cycle = false;
    } else if (opcode == OP_READ && hasAddress) {
        for (unsigned i = 0; i < inLength; ++i) {
            const uint32_t a = (address + i) % SIM_FLASH_BYTES;
            // The fault inverts the answer only, as 0x3C to 0xC3; the stored byte is unchanged.
            in[i] = uint8_t(contents[a] ^ (faults.readFlipAt == a ? 0xFF : 0x00));
        }
        cycle = false;
    } else if (opcode == OP_WRSR && latch) {
        // Bits outside the mask survive: status 0x02 with data 0x8C becomes 0x8E, and
        // EndWriteCycle then drops the latch, leaving 0x8C.
        if (outLength > 0) status = uint8_t((status & ~SR_WRITABLE) | (out[0] & SR_WRITABLE));
        EndWriteCycle(false);
    } else if (opcode == OP_PP && latch && hasAddress) {
        if (!Protected())
            for (unsigned i = 0; i < outLength; ++i) {
                const uint32_t a = (address + i) % SIM_FLASH_BYTES;
                // Programming can only clear bits: 0xF0 programmed with 0x3C becomes 0x30. Setting
                // them again takes an erase.
                if (faults.programDeadAt != a) contents[a] &= out[i];
            }
        EndWriteCycle(false);
    } else if (opcode == own.sectorErase && latch && hasAddress) {
        // Any address within the sector selects it: 0x1ABCD erases 0x10000 to 0x1FFFF.
        const uint32_t sector = (address % SIM_FLASH_BYTES) / SECTOR_BYTES;
        if (!Protected() && faults.eraseDeadSector != sector)
            for (uint32_t a = sector * SECTOR_BYTES; a < (sector + 1) * SECTOR_BYTES; ++a) contents[a] = 0xFF;
        EndWriteCycle(true);
    } else if (opcode == own.chipErase && latch) {
        for (uint32_t a = 0; a < SIM_FLASH_BYTES; ++a)
            if (!Protected() && faults.eraseDeadSector != a / SECTOR_BYTES) contents[a] = 0xFF;
        EndWriteCycle(true);
    } else {
        // Reached by writes without the latch and by opcodes of other parts: nothing changes, and
        // no busy time starts.
        cycle = false;
    }
    // Only commands that started a write cycle count here, and only Reset clears stuckBusy.
    if (cycle && faults.busyAfterOpcode == opcode) stuckBusy = true;
    return true;
}

uint32_t FlashModel::ReadPort(uint64_t port, unsigned width) {
    if (width != 4) SimProtocolFault("I/O controller: a register read that is not 32 bits wide");
    const uint32_t offset = uint32_t(port - IoBase());
    if (offset == IO_CONTROL) return CTRL_ARM | (GoBitOnRead() ? CTRL_GO : 0);
    if (offset == IO_COMMAND) return commandWord;
    // `running` falls only in GoBitOnRead, so the control register must be read until go is clear,
    // at least once even with completionReads 0.
    if (running) SimProtocolFault("I/O controller: data register read before the command completed");
    return rxData;
}

void FlashModel::WritePort(uint64_t port, unsigned width, uint32_t value) {
    if (width != 4) SimProtocolFault("I/O controller: a register write that is not 32 bits wide");
    const uint32_t offset = uint32_t(port - IoBase());
    if (offset == IO_CONTROL) {
        WriteIoControl(value);
    } else if (offset == IO_COMMAND) {
        WriteIoCommand(value);
    } else {
        if (running) SimProtocolFault("I/O controller: data register written while a command runs");
        txData = value;
    }
}

void FlashModel::WriteIoControl(uint32_t value) {
    if (running) SimProtocolFault("I/O controller: control register written while a command runs");
    // Arming is accepted at any step and starts the sequence afresh.
    if (value == CTRL_ARM) {
        step = ARMED;
        return;
    }
    if (value == (CTRL_ARM | CTRL_GO)) {
        if (step != LOADED) {
            SimProtocolFault("I/O controller: go written without the arm and command-register writes before it");
        } else {
            // Command word: opcode 31:24, read 23, address phase 22, length
            // 21:19, bit 18 reserved, address 17:0 (zero without an address phase).
            const uint32_t w = commandWord;
            // Reading 4 bytes at 0x12345 is 0x03E12345: opcode 0x03, then read, address phase and
            // length 4 make 0xE00000.
            const bool read = w & 0x00800000, hasAddress = w & 0x00400000;
            const unsigned length = (w >> 19) & 7;
            const uint32_t address = w & 0x3FFFF;
            if (length > 4 || (w & 0x00040000) || (!hasAddress && address != 0))
                SimProtocolFault("I/O controller: bad command word");
            else
                Start(uint8_t(w >> 24), read, length, hasAddress, address);
        }
    } else {
        SimProtocolFault("I/O controller: control register written with a value other than arm or arm and go");
    }
    // Every command needs the arm, command and go writes again.
    step = IDLE;
}

void FlashModel::WriteIoCommand(uint32_t value) {
    if (running) SimProtocolFault("I/O controller: command register written while a command runs");
    if (step != ARMED) SimProtocolFault("I/O controller: command register written without the arm write before it");
    commandWord = value;
    // A second command write without a new arm falls back to IDLE, so the go after it is a fault
    // too.
    step = step == ARMED ? LOADED : IDLE;
}

uint32_t FlashModel::ReadMemory(uint64_t address, unsigned width) {
    const uint32_t offset = uint32_t(address - MemoryBase());
    if (width != 4 || offset % 4) SimProtocolFault("memory controller: a register read that is not one aligned dword");
    switch (offset & ~3u) {
        case MEM_CONTROL: return (control & ~MEM_GO) | (GoBitOnRead() ? MEM_GO : 0);
        case MEM_ADDRESS: return addressRegister;
        case MEM_READ_DATA:
            if (running) SimProtocolFault("memory controller: read-data register read before the command completed");
            return rxData;
        // Within the claimed window only the write-data register is left.
        default: return txData;
    }
}

void FlashModel::WriteMemory(uint64_t address, unsigned width, uint32_t value) {
    const uint32_t offset = uint32_t(address - MemoryBase());
    if (width != 4 || offset % 4) SimProtocolFault("memory controller: a register write that is not one aligned dword");
    switch (offset & ~3u) {
        case MEM_CONTROL: WriteMemoryControl(value); break;
        case MEM_ADDRESS:
            if (running) SimProtocolFault("memory controller: address register written while a command runs");
            addressRegister = value;
            addressWritten = true;
            break;
        case MEM_WRITE_DATA:
            if (running) SimProtocolFault("memory controller: write-data register written while a command runs");
            txData = value;
            break;
        default: SimProtocolFault("memory controller: read-data register written"); break;
    }
}

// Command word: opcode 15:8, length 7:4, bit 3 reserved, read 2, address
// phase 1, go 0; bits 31:16 reserved.
void FlashModel::WriteMemoryControl(uint32_t value) {
    if (running) SimProtocolFault("memory controller: control register written while a command runs");
    // Stored before the checks, so even a refused word reads back, apart from its go bit.
    control = value;
    const unsigned length = (value >> 4) & 0xF;
    // Reading 4 bytes with an address is 0x0347: opcode 0x03, length 4, then read, address phase
    // and go make 7.
    const bool read = value & 0x04, hasAddress = value & 0x02;
    if (!(value & MEM_GO)) {
        SimProtocolFault("memory controller: control register written without the go bit");
        return;
    }
    if (length > 4 || (value & 0xFFFF0008u)) {
        SimProtocolFault("memory controller: bad command word");
        return;
    }
    if (hasAddress && !addressWritten)
        SimProtocolFault("memory controller: address-phase command without the address written");
    // Any command that gets this far uses the address write up, even one without an address phase.
    // Address, write enable, program is therefore a fault; the address has to be written after the
    // enable.
    addressWritten = false;
    Start(uint8_t(value >> 8), read, length, hasAddress, addressRegister & 0x3FFFF);
}

// What both controller kinds share: command start and completion, the
// transaction on the flash part, protocol-fault reports, and adding an
// adapter to the machine.
#include "sim/adapter.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "sim/io_controller.h"
#include "sim/mmio_controller.h"

namespace sim {

Adapter::Adapter(Machine& machine, const AdapterSpec& adapterSpec) : adapterSpec(adapterSpec), flash(adapterSpec.chip), machine_(machine) {
    flash.time = &machine.time;
}

void Adapter::fault(const char* format, ...) {
    char what[160];
    // The prefix is at most 33 characters, so n stays well inside the buffer and the caller's
    // message is cut to the space that remains.
    const int n = std::snprintf(what, sizeof what, "%s controller at 0x%X: ",
                                adapterSpec.kind == ControllerKind::Io ? "I/O" : "memory", unsigned(adapterSpec.bar));
    va_list args;
    va_start(args, format);
    std::vsnprintf(what + n, sizeof what - n, format, args);
    va_end(args);
    machine_.protocolFault(what);
}

void Adapter::start(uint8_t opcode, bool read, unsigned length, const std::optional<uint32_t>& address) {
    ++commands;
    if (!FlashPart::fitsShape(opcode, read, address, length))
        fault("%s", FlashPart::shapeFault(opcode, read, address, length)->c_str());
    if (machine_.registerTrace) started_ = StartedCommand{opcode, read, length, address};
    running_ = true;
    readsLeft_ = completionReads;
    // The opcode, the address phase and the data bytes at the SPI clock.
    const uint64_t transferNs = machine_.time.spiTransferNs(8 * (1 + (address ? 3 : 0) + length));
    transferEndsAt_ = transferNs ? machine_.time.now() + transferNs : 0;
    hung_ = flash.faults.goStuck || flash.faults.goStuckOpcode == opcode;
    if (hung_) return;
    uint8_t out[4] = {}, in[4] = {};
    for (unsigned i = 0; i < 4; ++i) out[i] = uint8_t(txData >> (8 * i));
    const uint8_t statusBefore = flash.status;
    const bool answered = flash.transfer(opcode, address, out, read ? 0 : length, in, read ? length : 0);
    if ((flash.status ^ statusBefore) & FlashPart::WRITABLE_STATUS) machine_.noteStateChange();
    if (!answered) {
        hung_ = true;  // nothing on the bus acknowledges the transaction
        return;
    }
    if (!read) return;
    // Byte by byte up to the length: the part has just stored them one at a
    // time, and one 4-byte load of them (what g++ makes of the four bytes
    // or-ed together) waits until those stores leave the store buffer.
    rxData = 0;
    for (unsigned i = 0; i < length; ++i) rxData |= uint32_t(in[i]) << (8 * i);
}

void Adapter::traceLine(bool write, const char* space, uint32_t where, unsigned width, uint32_t value) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "adapter %zu %s %s 0x%X %u bytes 0x%08X", number,
                          write ? "write" : "read", space, unsigned(where), width, unsigned(value));
    if (started_) {
        char address[16] = "none";
        if (started_->address) std::snprintf(address, sizeof address, "0x%05X", unsigned(*started_->address));
        std::snprintf(line + n, sizeof line - size_t(n), " command: opcode 0x%02X read %d address %s length %u",
                      started_->opcode, started_->read ? 1 : 0, address, started_->length);
        // Cleared once printed, so the command appears on the line of the access that started it
        // and not on later ones.
        started_.reset();
    }
    machine_.registerTrace(line);
}

bool Adapter::goBitOnRead() {
    if (running_ && (!transferEndsAt_ || machine_.time.now() >= transferEndsAt_)) {  // the transfer is off the wire
        if (readsLeft_ == 0)
            running_ = false;
        else
            --readsLeft_;
    }
    return running_ || hung_;
}

Adapter& AddAdapter(Machine& machine, const AdapterSpec& adapterSpec) {
    PciFunction function;
    function.bus = adapterSpec.bus;
    function.devFunc = adapterSpec.devFunc;
    function.setIds(adapterSpec.vendorId, adapterSpec.deviceId);
    function.setBar2(adapterSpec.bar);
    machine.pci.functions.push_back(function);

    Adapter* adapter;
    // Taken before the push_back below, so it equals the index the adapter gets: the first one is
    // 0.
    const size_t number = machine.adapters.size();
    if (adapterSpec.kind == ControllerKind::Io)
        adapter = &machine.add(std::make_unique<IoController>(machine, adapterSpec));
    else
        adapter = &machine.add(std::make_unique<MmioController>(machine, adapterSpec));
    adapter->number = number;
    machine.adapters.push_back(adapter);
    return *adapter;
}

}  // namespace sim

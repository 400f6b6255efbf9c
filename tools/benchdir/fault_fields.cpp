/*
 * Builds one constant table that lets callers read, set and clear any listed fault by name,
 * without knowing its field's type. Two templates produce the get and set functions for flags and
 * for optional values, and one entry is written by hand. The state itself stays in the FlashFaults
 * passed in.
 */
#include "tools/benchdir/fault_fields.h"

#include <array>

namespace benchdir {

namespace {

using sim::FlashFaults;

// Field is a template argument, not a capture, because only a lambda without captures converts to
// the plain function pointers of FaultField. The set function looks only at whether a value is
// present: even 0 turns the flag on.
template <bool FlashFaults::*Field>
constexpr FaultField Flag(const char* name, const char* meaning) {
    return {name, meaning, 0,
            [](const FlashFaults& f) -> std::optional<uint32_t> {
                if (f.*Field) return 1;
                return std::nullopt;
            },
            [](FlashFaults& f, std::optional<uint32_t> value) { f.*Field = value.has_value(); }};
}

// For std::optional fields, where 0 is a real value: sector 0 can be the dead one, and only an
// empty optional means no fault.
template <auto Field>
constexpr FaultField Value(const char* name, const char* meaning, uint32_t validBits) {
    return {name, meaning, validBits,
            [](const FlashFaults& f) -> std::optional<uint32_t> {
                if (f.*Field) return uint32_t(*(f.*Field));
                return std::nullopt;
            },
            [](FlashFaults& f, std::optional<uint32_t> value) {
                // The conversion to the field's own type can drop high bits silently, so VALUE
                // must be held to validBits before this call.
                if (value)
                    f.*Field = typename std::remove_reference_t<decltype(f.*Field)>::value_type(*value);
                else
                    f.*Field = std::nullopt;
            }};
}

// This field is a plain mask in which zero means no fault, so neither template fits. Setting 0
// therefore clears it, just as an empty value does.
constexpr FaultField STUCK_PROTECTION = {
    "stuck-protection", "protection bits (of 0x8C) that a status write cannot clear", SR_PROTECT_MASK,
    [](const FlashFaults& f) -> std::optional<uint32_t> {
        if (f.stuckProtection) return f.stuckProtection;
        return std::nullopt;
    },
    [](FlashFaults& f, std::optional<uint32_t> value) { f.stuckProtection = uint8_t(value.value_or(0)); }};

// The last number is a mask, not a count: 0x3FFFF admits addresses 0 to 262143.
constexpr std::array<FaultField, 11> FIELDS = {
    Flag<&FlashFaults::noPart>("no-part", "nothing answers on the SPI bus"),
    Value<&FlashFaults::identifier>("identifier", "the part answers this identifier instead of its own", 0xFFFF),
    Flag<&FlashFaults::goStuck>("go-stuck", "the controller's go bit never clears"),
    Value<&FlashFaults::goStuckOpcode>("go-stuck-opcode", "the go bit never clears for commands with this opcode",
                                       0xFF),
    Flag<&FlashFaults::alwaysBusy>("always-busy", "the status register's busy bit never clears"),
    Value<&FlashFaults::busyAfterOpcode>("busy-after-opcode",
                                         "the busy bit never clears from a program, erase or status write with "
                                         "this opcode on",
                                         0xFF),
    Flag<&FlashFaults::latchNeverSets>("latch-never-sets", "write enable does not set the latch"),
    STUCK_PROTECTION,
    Value<&FlashFaults::readFlipAt>("read-flip-at", "a read returns this address's byte inverted", 0x3FFFF),
    Value<&FlashFaults::eraseDeadSector>("erase-dead-sector", "a sector erase (0-3) that changes nothing", 3),
    Value<&FlashFaults::programDeadAt>("program-dead-at", "a program that leaves this address unchanged", 0x3FFFF),
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const FaultField> FaultFields() { return FIELDS; }

const FaultField* FindFaultField(std::string_view name) {
    for (const FaultField& field : FIELDS)
        if (name == field.name) return &field;
    return nullptr;
}

}  // namespace benchdir

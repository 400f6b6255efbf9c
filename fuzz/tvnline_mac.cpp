// tvnline's address parsers. Any text: an address it reads prints back as the
// same text in upper case. Any address file: show's "next" and "remaining"
// follow the model of the allocation (the sequence after the last address, up
// to the limit's sequence, bytes past the end reading 1A). Any range: the file
// that init makes for it reads back as nothing handed out, the first address
// next, and the whole range remaining.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/require.h"
#include "tools/tvnline/address_file.h"

namespace {

using namespace tvnline;

void ReadAddressText(const std::string& text) {
    const auto mac = ParseMac(text);
    if (!mac) return;
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    Require(FormatMac(*mac) == upper);
}

uint32_t Sequence(const std::vector<uint8_t>& b, size_t at) {
    auto byte = [&](size_t k) { return uint32_t(k < b.size() ? b[k] : 0x1A); };
    return byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
}

void ReadFile(const std::vector<uint8_t>& bytes) {
    const AddressFile file = ReadAddressFile(bytes);
    const uint32_t next = Sequence(bytes, 3) + 1, limit = Sequence(bytes, 10);
    Require(file.next == next);
    Require(file.remaining == (limit >= next ? limit - next + 1 : 0));
    const std::vector<std::string> lines = DescribeAddressFile(file);
    Require(lines.size() >= 4);
    Require((lines[1] == "next:            none") == (file.remaining == 0));
    if (file.remaining > 0) {
        const Mac expected = {uint8_t(Sequence(bytes, 0) >> 16), uint8_t(Sequence(bytes, 0) >> 8),
                              uint8_t(Sequence(bytes, 0)), uint8_t(next >> 16), uint8_t(next >> 8), uint8_t(next)};
        Require(lines[1] == "next:            " + FormatMac(expected));
    }
}

void MakeRange(const Mac& first, const Mac& last) {
    const AddressRange range = MakeAddressRange(first, last);
    const bool possible = SamePrefix(first, last) && SequenceOf(first) <= SequenceOf(last) && SequenceOf(first) > 0;
    Require(range.error.empty() == possible);
    if (!possible) return;
    Require(range.bytes.size() == ADDRESS_FILE_BYTES);
    const AddressFile file = ReadAddressFile(range.bytes);
    Require(file.untouched && file.next == SequenceOf(first) && file.remaining == SequenceOf(last) - SequenceOf(first) + 1);
    Require(DescribeAddressFile(file)[1] == "next:            " + FormatMac(first));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: ReadAddressText(input.ConsumeRemainingBytesAsString()); break;
    case 1: ReadFile(input.ConsumeRemainingBytes<uint8_t>()); break;
    default: {
        Mac first, last;
        for (uint8_t& b : first) b = input.ConsumeIntegral<uint8_t>();
        for (uint8_t& b : last) b = input.ConsumeIntegral<uint8_t>();
        if (input.ConsumeBool()) std::copy(first.begin(), first.begin() + 3, last.begin());  // mostly one prefix
        MakeRange(first, last);
    }
    }
    return 0;
}

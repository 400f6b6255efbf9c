// The address file "tvnmac" over any byte string: the allocation hands out
// the next sequence within the limit and records it, or, past the limit,
// leaves the file as it was and logs the refusal; it never ends the process
// otherwise (the file exists and is writable), and it leaks no open file.
#include <cstdio>
#include <string>

#include "config/sas_address.h"
#include "fuzz/file_harness.h"

namespace {

constexpr size_t FILE_SIZE = 14;
constexpr char MISSING = 0x1A;  // what a byte past the file's end counts as

uint32_t Sequence(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 | uint8_t(b[at + 2]);
}

std::string Expected(const char* format, const uint8_t* a) {
    char text[64];
    std::snprintf(text, sizeof text, format, a[0], a[1], a[2], a[3], a[4], a[5]);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory();
    const FileBytes file(reinterpret_cast<const char*>(data), size);
    WriteScratchFile("tvnmac", file);
    WriteScratchFile("tvnlog.log", "");

    uint8_t mac[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const OperationEnd end = RunOperation([&] { createMac(mac, 6); });

    std::string bytes = file.substr(0, FILE_SIZE);
    bytes.resize(FILE_SIZE, MISSING);
    const uint32_t next = Sequence(bytes, 3) + 1;
    const FileBytes after = ReadScratchFile("tvnmac");
    if (Sequence(bytes, 10) < next) {
        Require(end.ended && end.status == 1);
        Require(end.out == "Error: MAC address exceeds the Limit\n");
        Require(after == file);
        const FileBytes log = ReadScratchFile("tvnlog.log");
        Require(log == DosText("2011051702143045012_Error: MAC address exceeds the Limit\n_58\r\n"));
        return 0;
    }
    const uint8_t handedOut[6] = {uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]),
                                  uint8_t(next >> 16), uint8_t(next >> 8), uint8_t(next)};
    Require(!end.ended);
    Require(end.out == Expected("MAC Address = %02x-%02x-%02x-%02x-%02x-%02x\n", handedOut));
    Require(std::string(mac, mac + 6) == std::string(handedOut, handedOut + 6) && mac[6] == 0xEE);
    FileBytes recorded(reinterpret_cast<const char*>(handedOut), 6);
    recorded += '\0';
    if (file.size() > recorded.size()) recorded += file.substr(recorded.size());
    Require(after == recorded);
    Require(ReadScratchFile("tvnlog.log").empty());
    return 0;
}

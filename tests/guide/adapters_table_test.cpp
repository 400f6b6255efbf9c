// The README's table of supported adapters against the scan's own table: the
// same IDs, in the same order, each with its kind of controller registers.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/adapters.h"
#include "tests/guide/readme_text.h"

namespace {

// "| 1E5A/4100 | I/O ports |" gives "1E5A/4100 I/O ports".
std::vector<std::string> TableRows(const std::string& section) {
    std::vector<std::string> rows;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        unsigned vendor = 0, device = 0;
        char kind[64] = {};
        if (std::sscanf(line.c_str(), "| %4x/%4x | %63[^|]|", &vendor, &device, kind) != 3) continue;
        std::string text = kind;
        text.erase(text.find_last_not_of(' ') + 1);
        char id[16];
        std::snprintf(id, sizeof id, "%04X/%04X ", vendor, device);
        rows.push_back(id + text);
    }
    return rows;
}

TEST(AdaptersTable, ListsTheSupportedDevicesInScanTableOrderWithTheirKind) {
    std::vector<std::string> expected;
    for (const SupportedDevice& d : g_SupportedDevices) {
        char id[16];
        std::snprintf(id, sizeof id, "%04X/%04X ", d.vendorId, d.deviceId);
        expected.push_back(id + std::string(d.kind == ADAPTER_IO ? "I/O ports" : "memory above 1 MiB"));
    }
    EXPECT_EQ(TableRows(ReadmeSection(ReadmeText(), "### Supported adapters")), expected);
}

}  // namespace

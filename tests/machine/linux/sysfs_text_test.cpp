// The kernel's texts as the layer takes them: what a function's name, a
// resource listing and the lockdown file may hold, and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "machine/linux/sysfs_text.h"

namespace {

TEST(SysfsText, FunctionNames) {
    uint16_t domain = 0;
    uint8_t bus = 0, devFunc = 0;
    EXPECT_TRUE(ParseFunctionName("0001:3f:1f.7", &domain, &bus, &devFunc));
    EXPECT_EQ(domain, 1);
    EXPECT_EQ(bus, 0x3F);
    EXPECT_EQ(devFunc, 0x1F << 3 | 7);
    for (const char* bad : {"0000:3F:00.0", "0000:00:20.0", "0000:00:00.8", "0000:00:00.0 ", "0000:00:00", "0000-00:00.0",
                            "..", ""})
        EXPECT_FALSE(ParseFunctionName(bad, &domain, &bus, &devFunc)) << bad;
}

std::string Line(const char* start, const char* end, const char* flags) {
    return std::string(start) + " " + end + " " + flags + "\n";
}

TEST(SysfsText, ResourceListings) {
    const std::string unused = Line("0x0000000000000000", "0x0000000000000000", "0x0000000000000000");
    const std::string io = Line("0x000000000000e000", "0x000000000000e0ff", "0x0000000000040101");
    std::string good = unused + unused + io + unused + unused + unused + unused;  // the ROM line and more follow
    PciResource bars[PCI_BARS];
    ASSERT_TRUE(ParseResources(good.data(), good.size(), bars));
    EXPECT_EQ(bars[2].start, 0xE000u);
    EXPECT_EQ(bars[2].end, 0xE0FFu);
    EXPECT_TRUE(bars[2].flags & RESOURCE_IO);
    EXPECT_FALSE(ResourceUsed(bars[0]));
    const std::string backwards = Line("0x000000000000e0ff", "0x000000000000e000", "0x0000000000040101");
    const std::string tooLong = Line("0x00000000000000000", "0x0000000000000000", "0x0000000000000000");
    for (const std::string& bad : {unused + unused + backwards + unused + unused + unused,
                                   unused + unused + io + unused + unused,  // a line short
                                   unused + unused + tooLong + unused + unused + unused,
                                   unused + unused + Line("e000", "e0ff", "0x101") + unused + unused + unused})
        EXPECT_FALSE(ParseResources(bad.data(), bad.size(), bars)) << bad;
}

TEST(SysfsText, LockdownModes) {
    char mode[16];
    const std::string marked = "none [integrity] confidentiality\n";
    ASSERT_TRUE(ParseLockdown(marked.data(), marked.size(), mode, sizeof mode));
    EXPECT_STREQ(mode, "integrity");
    for (const std::string& bad : {std::string("none integrity confidentiality\n"), std::string("[integrity"),
                                   std::string("[]"), std::string("[Integrity]"), std::string("[averyveryverylongmode]")})
        EXPECT_FALSE(ParseLockdown(bad.data(), bad.size(), mode, sizeof mode)) << bad;
}

}  // namespace

// The service engineer's view of a block.
#include "tests/config/config_fixture.h"
#include "tools/config_view/config_view.h"

namespace {

// Checks the text that DescribeConfigBlock makes of a 256-byte block, and whether
// CarriesBoardIdentity accepts the block. A default block is patched at fixed offsets, then either
// given a new checksum or left with a stale one. Most checks look for single lines in the text;
// the erased block's text is compared whole.
TEST(ConfigView, DescribesAProgrammedBlock) {
    Bytes b = DefaultBlock(0x4100);
    std::memcpy(b.data() + 0x24, "ABCDEFGHIJKLMNOP", 16);
    // The MAC is the 12 hex digits after the leading 5: 5 123456 00002B 000 reads as
    // 12-34-56-00-00-2B.
    const uint8_t sas[8] = {0x51, 0x23, 0x45, 0x60, 0x00, 0x02, 0xB0, 0x00};
    for (unsigned k = 0; k < 8; ++k) std::memcpy(b.data() + 0x38 + 8 * k, sas, 8);
    std::memcpy(b.data() + 0xB0, "ABCDEFGHI", 9);
    // Has to follow the last patch, or the checksum line would not end in "holds".
    FixChecksum(b);
    EXPECT_TRUE(CarriesBoardIdentity(b.data()));
    const std::string text = DescribeConfigBlock(b.data());
    EXPECT_NE(text.find("Signature       \"TVNS\", valid\n"), std::string::npos) << text;
    EXPECT_NE(text.find("hba_flag        0x000008A1 (default)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Serial number   \"ABCDEFGHIJKLMNOP\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SAS address 7   512345600002B000 (MAC 12-34-56-00-00-2B)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor (short)  \"ABCDEFGHI\" (fills the field, no zero byte)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor (long)   \"Tavon Technology Corporation\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device          \"TVN-4100\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Checksum        0x"), std::string::npos) << text;
    EXPECT_NE(text.find(", holds\n"), std::string::npos) << text;
}

TEST(ConfigView, TellsAnErasedBlockAndABrokenChecksum) {
    Bytes erased(256, 0xFF);
    const std::string e = DescribeConfigBlock(erased.data());
    EXPECT_EQ(e, "Configuration block at 0x3FF00\n  (erased: all 256 bytes 0xFF)\n");
    EXPECT_FALSE(CarriesBoardIdentity(erased.data()));

    Bytes b = DefaultBlock(0x0450);
    EXPECT_FALSE(CarriesBoardIdentity(b.data()));
    // Replaces the first letter of the short vendor name. With no FixChecksum afterwards, the same
    // edit also breaks the sum.
    b[0xB0] = 0x01;  // a byte that does not print
    const std::string t = DescribeConfigBlock(b.data());
    EXPECT_NE(t.find("\"\\x01avon\""), std::string::npos) << t;
    EXPECT_NE(t.find("does not hold (bytes sum to 0x"), std::string::npos) << t;
}

}  // namespace

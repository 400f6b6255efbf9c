// Address allocation from "tvnmac" and the SAS address made of it.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "config/sas_address.h"
#include "tests/config/config_fixture.h"

namespace {

// The message ends in a line feed, which the log turns into CR LF, so the closing "_58" stands on
// a line of its own. The value 58 comes from the fixture's fixed clock and does not depend on the
// text.
const char* const LIMIT_RECORD = "2011051702143045012_Error: MAC address exceeds the Limit\r\n_58\r\r\n";

// Returns 1 whatever createMac does, so a result of 1 means only that createMac came back. The
// failures tested here show as an exit of the child with status 1.
uint8_t AllocateOne() {
    uint8_t mac[8] = {};
    createMac(mac, 6);
    return 1;
}

struct AddressFileCase {
    const char* name;
    Bytes before;
    const char* handedOut;  // nullptr: the range is used up
    Bytes after;            // the file afterwards when an address was handed out
};

class AddressFile : public ConfigTest, public ::testing::WithParamInterface<AddressFileCase> {};

// Checks both outcomes against the file as well as the output. An address handed out must be
// recorded in the file and leaves the log empty; a refusal leaves the file byte for byte as it was
// and adds one log record.
TEST_P(AddressFile, HandsOutTheNextSequenceWithinTheLimit) {
    const AddressFileCase& c = GetParam();
    WriteFile("tvnmac", c.before);
    WriteFile("tvnlog.log", "");
    const Outcome o = Run(AllocateOne);
    if (c.handedOut) {
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.out, std::string("MAC Address = ") + c.handedOut + "\n");
        EXPECT_EQ(Hex(ReadFile("tvnmac")), Hex(c.after));
        EXPECT_EQ(ReadText("tvnlog.log"), "");
    } else {
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "Error: MAC address exceeds the Limit\n");
        EXPECT_EQ(Hex(ReadFile("tvnmac")), Hex(c.before));
        EXPECT_EQ(ReadText("tvnlog.log"), LIMIT_RECORD);
    }
}

// Bytes 3 to 5 hold the last sequence handed out and bytes 10 to 12 the limit; the prefixes in
// bytes 0 to 2 and 7 to 9 are not compared. In "Example" 0x00002A + 1 = 0x00002B equals the limit
// and still passes. In "HigherLimitPrefix" 0x000011 is above 0x00000F and is refused, although the
// limit's prefix is higher. The write-back covers seven bytes and sets byte 6 to zero, as
// "RawBytes" shows with its 0x5A.
INSTANTIATE_TEST_SUITE_P(
    Files, AddressFile,
    ::testing::Values(
        AddressFileCase{"Example",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00},
                        "12-34-56-00-00-2b",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00}},
        AddressFileCase{"ThirteenBytes",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B},
                        "12-34-56-00-00-2b",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B}},
        // The limit reads as 1A 1A 1A; the write-back makes the file 7 bytes long.
        AddressFileCase{"SixBytes",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A},
                        "12-34-56-00-00-2b",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00}},
        // Line ends and end-of-file marks are data; the limit's prefix differs.
        AddressFileCase{"RawBytes",
                        {0x0A, 0x0D, 0x1A, 0x0A, 0x0D, 0x19, 0x5A, 0x0D, 0x0A, 0x1A, 0x0D, 0x0A, 0x0D, 0x1A},
                        "0a-0d-1a-0a-0d-1a",
                        {0x0A, 0x0D, 0x1A, 0x0A, 0x0D, 0x1A, 0x00, 0x0D, 0x0A, 0x1A, 0x0D, 0x0A, 0x0D, 0x1A}},
        AddressFileCase{"LowerLimitPrefix",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00},
                        "12-34-56-00-00-11",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00}},
        // Fourteen bytes 0x1A: 0x1A1A1B is above 0x1A1A1A.
        AddressFileCase{"Empty", {}, nullptr, {}},
        AddressFileCase{"HigherLimitPrefix",
                        {0x12, 0x34, 0x56, 0x00, 0x00, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x00},
                        nullptr,
                        {}},
        // The sequence never carries into the prefix.
        AddressFileCase{"LastSequence",
                        {0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x00, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x00},
                        nullptr,
                        {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first run takes 0x00002B, which equals the limit. The second would need 0x00002C and is
// refused, so the log holds one record, from the second run alone.
TEST_F(ConfigTest, TheAddressAtTheLimitIsTheLastOne) {
    const Bytes file = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
    WriteFile("tvnmac", file);
    WriteFile("tvnlog.log", "");
    EXPECT_EQ(Run(AllocateOne).result, 1);
    const Bytes used = ReadFile("tvnmac");
    const Outcome o = Run(AllocateOne);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: MAC address exceeds the Limit\n");
    EXPECT_EQ(ReadFile("tvnmac"), used);
    EXPECT_EQ(ReadText("tvnlog.log"), LIMIT_RECORD);
}

TEST_F(ConfigTest, MissingAddressFileIsNotCreated) {
    const Outcome o = Run(AllocateOne);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: Failed to open tvnmac file.\n");
    EXPECT_FALSE(Exists("tvnmac"));
}

// Root may write any file; the child gives up that privilege first.
void DropFilePermissionOverride() {
    // Version 3 of this interface passes 64 capability bits in two structures, so the array needs
    // two elements. Both capabilities cleared below have numbers under 32 and lie in the first
    // one.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    syscall(SYS_capget, &header, data);
    // Only the effective set is reduced, and only in the calling process. The test program keeps
    // its rights for the clean-up.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header, data);
}

// Mode 0444 alone would not stop a test run as root, so the child drops the override before it
// tries to open the file.
TEST_F(ConfigTest, ReadOnlyAddressFileCannotBeOpened) {
    const Bytes file = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
    WriteFile("tvnmac", file);
    chmod("tvnmac", 0444);
    const Outcome o = Run([] {
        DropFilePermissionOverride();
        return AllocateOne();
    });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: Failed to open tvnmac file.\n");
    EXPECT_EQ(ReadFile("tvnmac"), file);
}

// A FIFO has a name and can be opened like a file, but a seek on it fails. That reaches the error
// branch behind a successful open.
TEST_F(ConfigTest, AddressFileThatCannotBePositioned) {
    ASSERT_EQ(mkfifo("tvnmac", 0600), 0);
    const Outcome o = Run(AllocateOne);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: Failed to set the file pointer to beginning!!\n");
}

// A write-back that stays in the stream's buffer has not recorded the
// address: it must not be handed out.
rlimit g_savedFileSize;
void RestoreFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &g_savedFileSize); }

// A file size limit of zero makes the write to tvnmac fail although the file opened and could be
// read. The expected message shows that the failure is noticed before the address is printed, and
// the file keeps its old bytes.
TEST_F(ConfigTest, WriteBackThatFailsIsNotHandedOut) {
    const Bytes file = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
    WriteFile("tvnmac", file);
    const Outcome o = Run([] {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the code under test can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &g_savedFileSize);
        // Without the restore, the harness could not write flash.bin, and the buffered error
        // message could not reach the output file when exit flushes it.
        std::atexit(RestoreFileSizeLimit);  // runs before the harness saves the flash
        rlimit none = g_savedFileSize;
        // Only the soft limit is lowered. The hard limit stays, so the handler may raise the soft
        // one again without privileges.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        return AllocateOne();
    });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: Failed to write the MAC address back to tvnmac!!\n");
    EXPECT_EQ(ReadFile("tvnmac"), file);
}

// The result is the digit 5, the MAC's twelve digits and three zero digits. A5 0F F0 3C C3 81 thus
// becomes 5A 50 FF 03 CC 38 10 00: each MAC byte is split over two bytes of the address.
TEST(MakeSasAddress, PlacesTheMacBehindTheNaaField) {
    struct Case {
        uint8_t mac[6];
        uint8_t sas[8];
    };
    const Case cases[] = {
        {{0x12, 0x34, 0x56, 0x00, 0x00, 0x2B}, {0x51, 0x23, 0x45, 0x60, 0x00, 0x02, 0xB0, 0x00}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00}},
        {{0xA5, 0x0F, 0xF0, 0x3C, 0xC3, 0x81}, {0x5A, 0x50, 0xFF, 0x03, 0xCC, 0x38, 0x10, 0x00}},
    };
    for (const Case& c : cases) {
        uint8_t sas[8];
        // A fill that is neither 0x00 nor 0xFF exposes bytes left unwritten, such as the last one,
        // which must be set to zero.
        std::memset(sas, 0xEE, sizeof sas);
        EXPECT_EQ(MakeSasAddress(sas, c.mac), 1);
        EXPECT_EQ(Hex(Bytes(sas, sas + 8)), Hex(Bytes(c.sas, c.sas + 8)));
    }
}

}  // namespace

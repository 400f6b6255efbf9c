// Share modes of DOS opens, between the handles of two emulated PCs on one
// drive C: (as two tvnpc stations on one file server) and against a host
// tvnprog station's exclusive open.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include "machine/exclusive_file.h"
#include "tests/tools/tvnpc/pc_fixture.h"
#include "tools/tvnpc/dos_files.h"
#include "tools/tvnpc/dos_path.h"

namespace {

namespace fs = std::filesystem;

// Open modes: access in bits 0-2 (read 0, write 1, both 2), sharing in bits 4-6.
constexpr uint8_t COMPAT_READ = 0x00, COMPAT_BOTH = 0x02;
constexpr uint8_t READ_DENY_ALL = 0x10, BOTH_DENY_ALL = 0x12;
constexpr uint8_t READ_DENY_WRITE = 0x20, WRITE_DENY_WRITE = 0x21;
constexpr uint8_t READ_DENY_READ = 0x30, WRITE_DENY_READ = 0x31;
constexpr uint8_t READ_DENY_NONE = 0x40, WRITE_DENY_NONE = 0x41;

struct ShareCase {
    const char* name;
    uint8_t first, second;
    uint16_t error;  // the second open's answer while the first is open
};

class ShareModes : public PcTest, public testing::WithParamInterface<ShareCase> {};

TEST_P(ShareModes, SecondOpenIsAnsweredByBothModes) {
    const ShareCase& c = GetParam();
    std::ofstream(cwd_ / "tvnmac") << "data";
    tvnpc::DosFiles station1(cwd_), station2(cwd_);
    const tvnpc::DosResult first = station1.open("TVNMAC", c.first);
    ASSERT_EQ(first.error, 0);
    EXPECT_EQ(station2.open("TVNMAC", c.second).error, c.error);
    // Once the first handle is closed, nothing stands in the way.
    ASSERT_EQ(station1.close(uint16_t(first.value)).error, 0);
    station2.closeAll();
    EXPECT_EQ(station2.open("TVNMAC", c.second).error, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShareModes,
    testing::Values(ShareCase{"DenyAllThenDenyAll", BOTH_DENY_ALL, BOTH_DENY_ALL, tvnpc::DOS_SHARING_VIOLATION},
                    ShareCase{"DenyAllThenCompatibility", BOTH_DENY_ALL, COMPAT_READ, tvnpc::DOS_SHARING_VIOLATION},
                    ShareCase{"CompatibilityThenDenyAll", COMPAT_READ, READ_DENY_ALL, tvnpc::DOS_SHARING_VIOLATION},
                    ShareCase{"CompatibilityTwice", COMPAT_BOTH, COMPAT_BOTH, 0},
                    ShareCase{"TwoReadersDenyingWrite", READ_DENY_WRITE, READ_DENY_WRITE, 0},
                    ShareCase{"WriterAfterDenyWrite", READ_DENY_WRITE, WRITE_DENY_NONE, tvnpc::DOS_SHARING_VIOLATION},
                    ShareCase{"DenyWriteAfterWriter", WRITE_DENY_NONE, WRITE_DENY_WRITE, tvnpc::DOS_SHARING_VIOLATION},
                    ShareCase{"WriterAfterDenyRead", WRITE_DENY_READ, WRITE_DENY_NONE, 0},
                    ShareCase{"ReaderAfterDenyRead", WRITE_DENY_READ, READ_DENY_NONE, tvnpc::DOS_SHARING_VIOLATION},
                    ShareCase{"DenyReadAfterReader", READ_DENY_NONE, READ_DENY_READ, tvnpc::DOS_SHARING_VIOLATION}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST_F(PcTest, SharingModeAboveDenyNoneIsInvalid) {
    std::ofstream(cwd_ / "tvnmac") << "data";
    EXPECT_EQ(tvnpc::DosFiles(cwd_).open("TVNMAC", 0x50).error, tvnpc::DOS_INVALID_ACCESS);
}

// A file that another open denies writing to is neither emptied nor replaced by a create.
TEST_F(PcTest, CreateOfAFileOpenDenyingWriteIsRefused) {
    std::ofstream(cwd_ / "tvnlog.log") << "records";
    tvnpc::DosFiles station1(cwd_), station2(cwd_);
    ASSERT_EQ(station1.open("TVNLOG.LOG", READ_DENY_WRITE).error, 0);
    EXPECT_EQ(station2.create("TVNLOG.LOG").error, tvnpc::DOS_SHARING_VIOLATION);
    EXPECT_EQ(fs::file_size(cwd_ / "tvnlog.log"), 7u);
}

// Host and emulated stations on one file exclude each other both ways.
TEST_F(PcTest, HostExclusiveOpenAndDosOpensExcludeEachOther) {
    const fs::path file = cwd_ / "tvnmac";
    std::ofstream(file) << "data";
    tvnpc::DosFiles station(cwd_);
    const tvnpc::DosResult compat = station.open("TVNMAC", COMPAT_READ);
    ASSERT_EQ(compat.error, 0);
    FILE* host = nullptr;
    EXPECT_EQ(OpenExclusive(file.c_str(), &host), EXCLUSIVE_IN_USE);
    ASSERT_EQ(station.close(uint16_t(compat.value)).error, 0);

    ASSERT_EQ(OpenExclusive(file.c_str(), &host), EXCLUSIVE_OPENED);
    EXPECT_EQ(station.open("TVNMAC", READ_DENY_NONE).error, tvnpc::DOS_SHARING_VIOLATION);
    std::fclose(host);
    EXPECT_EQ(station.open("TVNMAC", BOTH_DENY_ALL).error, 0);
}

// A program that keeps the whole file flocked makes it busy; the open does not wait for it.
TEST_F(PcTest, FileKeptFlockedElsewhereIsInUse) {
    std::ofstream(cwd_ / "tvnmac") << "data";
    const int other = ::open((cwd_ / "tvnmac").c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(tvnpc::DosFiles(cwd_).open("TVNMAC", BOTH_DENY_ALL).error, tvnpc::DOS_SHARING_VIOLATION);
    ::close(other);
    EXPECT_EQ(tvnpc::DosFiles(cwd_).open("TVNMAC", BOTH_DENY_ALL).error, 0);
}

}  // namespace

namespace {

// A station that finds the address file held by another the whole time waits
// through all its attempts with the BIOS's wait (INT 15h AH=86h, 55 ms of
// time each, on the virtual clock and on the host's), not with a count of
// clock reads, then gives up.
TEST_F(PcTest, InUseRetryWaitsInTimeBeforeGivingUp) {
    AddDefaultAdapters();
    std::ofstream(cwd_ / "tvnmac") << std::string(14, '\0');
    std::ofstream(cwd_ / "tvnlog.log").close();
    FILE* other = nullptr;
    ASSERT_EQ(OpenExclusive((cwd_ / "tvnmac").c_str(), &other), EXCLUSIVE_OPENED);
    const uint64_t before = machine_.time.now();
    const PcResult result = RunTvnprog({"/c", "0", "/m"}, "SERIAL0123456789\ny\n");
    std::fclose(other);
    EXPECT_NE(result.out.find("in use by another station"), std::string::npos) << result.out;
    EXPECT_GE(machine_.time.now() - before, uint64_t(99) * 55 * 1000000);
}

}  // namespace

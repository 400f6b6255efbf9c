// Drive C: of the emulated PC is the host directory and nothing outside it:
// DOS names resolve inside it without regard to case, no name, "..", drive or
// link leads out of it or into the bench, and device names are devices.
#include <algorithm>
#include <fstream>

#include "sim/adapter.h"
#include "tests/tools/tvnpc/pc_fixture.h"
#include "tools/tvnpc/dos_files.h"
#include "tools/tvnpc/dos_path.h"

namespace {

namespace fs = std::filesystem;

// One row of the name table. When error is not zero the test stops after comparing it, so host,
// exists and device say nothing in such a row.
struct PathCase {
    const char* name;
    const char* dosName;
    uint16_t error;
    const char* host;  // without error: the path below drive C:
    // False together with error 0 means a name that resolves but is still free, as New.Bin is: the
    // path a create would use.
    bool exists;
    // The default lets rows for files leave the device out. A row for a device sets it and leaves
    // host empty, since its host path is not compared.
    tvnpc::DosDevice device = tvnpc::DosDevice::None;
};

// googletest finds this by its signature and shows the DOS name in a failure message instead of
// the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.dosName; }

class DosPathTest : public PcTest, public testing::WithParamInterface<PathCase> {
protected:
    // The base SetUp has to run first: it sets root_ and cwd_ and empties the tree that the lines
    // below fill.
    void SetUp() override {
        PcTest::SetUp();
        fs::create_directories(cwd_ / "sub");
        std::ofstream(cwd_ / "image.bin") << "x";
        std::ofstream(cwd_ / "sub/file.txt") << "x";
        std::ofstream(cwd_ / "Long file name.bin") << "x";
        // root_ is the parent of cwd_, so this file really lies where "..\outside.bin" would lead.
        // A refusal of that name therefore cannot come from the file being absent.
        std::ofstream(root_ / "outside.bin") << "x";
        fs::create_symlink(root_ / "outside.bin", cwd_ / "link.bin");
        // Makes "up\outside.bin" lead to an existing file through a directory link, so the check
        // must cover links in the middle of a path as well as at its end.
        fs::create_directory_symlink(root_, cwd_ / "up");
        fs::create_symlink(root_ / "made.bin", cwd_ / "DANG");  // dangling, and outside
        fs::create_symlink(cwd_ / "new.bin", cwd_ / "dangin");   // dangling, inside
        fs::create_symlink(cwd_ / "sub/file.txt", cwd_ / "inlink.txt");
        // The bench lies inside drive C: here, so staying below cwd_ is not enough to be allowed.
        // The test hands this directory to ResolveDosPath as the part to keep out.
        fs::create_directories(cwd_ / "tvnbench");
        std::ofstream(cwd_ / "tvnbench/adapter0.bin") << "x";
    }
};

TEST_P(DosPathTest, Resolves) {
    const PathCase& c = GetParam();
    const tvnpc::ResolvedPath path = tvnpc::ResolveDosPath(cwd_, c.dosName, cwd_ / "tvnbench");
    EXPECT_EQ(path.error, c.error);
    if (c.error) return;
    EXPECT_EQ(path.device, c.device);
    EXPECT_EQ(path.exists, c.exists);
    // Paths compare by their spelling, so IMAGE.BIN must come back as image.bin, the name the host
    // uses. For a link inside the drive the expected path is that of its target.
    if (c.device == tvnpc::DosDevice::None) EXPECT_EQ(path.host, cwd_ / c.host);
}

// The rows come in near pairs that mark the borders. "sub\..\image.bin" goes down one level and up
// one, and resolves; "sub\..\..\outside.bin" goes up once more than down and is path not found.
// COM4 is a device with any extension, COM5 a plain file name. LONGFI~1.BIN counts as a new name
// although "Long file name.bin" is there, because long names get no short alias.
INSTANTIATE_TEST_SUITE_P(
    Names, DosPathTest,
    testing::Values(PathCase{"OtherCase", "IMAGE.BIN", 0, "image.bin", true},
                    PathCase{"DriveAndRoot", "c:\\SUB\\File.Txt", 0, "sub/file.txt", true},
                    PathCase{"SlashAndDot", "sub/./file.txt", 0, "sub/file.txt", true},
                    PathCase{"NewFileKeepsItsName", "New.Bin", 0, "New.Bin", false},
                    PathCase{"DownAndUpAgain", "sub\\..\\image.bin", 0, "image.bin", true},
                    PathCase{"UpFromTheRoot", "..\\outside.bin", tvnpc::DOS_PATH_NOT_FOUND, "", false},
                    PathCase{"UpPastTheRoot", "sub\\..\\..\\outside.bin", tvnpc::DOS_PATH_NOT_FOUND, "", false},
                    PathCase{"UpFromTheDriveRoot", "C:\\..\\outside.bin", tvnpc::DOS_PATH_NOT_FOUND, "", false},
                    PathCase{"OtherDrive", "D:outside.bin", tvnpc::DOS_PATH_NOT_FOUND, "", false},
                    PathCase{"LinkOut", "link.bin", tvnpc::DOS_ACCESS_DENIED, "", false},
                    PathCase{"DirectoryLinkOut", "up\\outside.bin", tvnpc::DOS_ACCESS_DENIED, "", false},
                    PathCase{"NotAShortName", "longfilename.bin", tvnpc::DOS_FILE_NOT_FOUND, "", false},
                    PathCase{"LongNameIsInvisible", "LONGFI~1.BIN", 0, "LONGFI~1.BIN", false},
                    PathCase{"MissingDirectory", "none\\file.txt", tvnpc::DOS_PATH_NOT_FOUND, "", false},
                    PathCase{"NoFileName", "sub\\", tvnpc::DOS_PATH_NOT_FOUND, "", false},
                    PathCase{"DanglingLinkOut", "DANG", tvnpc::DOS_ACCESS_DENIED, "", false},
                    PathCase{"DanglingLinkInside", "DANGIN", tvnpc::DOS_ACCESS_DENIED, "", false},
                    PathCase{"LinkInsideIsItsTarget", "INLINK.TXT", 0, "sub/file.txt", true},
                    PathCase{"BenchIsNoPartOfDriveC", "TVNBENCH\\ADAPTER0.BIN", tvnpc::DOS_ACCESS_DENIED, "", false},
                    PathCase{"BenchDirectoryItself", "tvnbench", tvnpc::DOS_ACCESS_DENIED, "", false},
                    PathCase{"Nul", "nul", 0, "", true, tvnpc::DosDevice::Nul},
                    PathCase{"NulWithExtensionInADirectory", "SUB\\NUL.BIN", 0, "", true, tvnpc::DosDevice::Nul},
                    PathCase{"Con", "C:\\CON.TXT", 0, "", true, tvnpc::DosDevice::Con},
                    PathCase{"Printer", "PRN", 0, "", true, tvnpc::DosDevice::Absent},
                    PathCase{"SerialPort", "com4.bin", 0, "", true, tvnpc::DosDevice::Absent},
                    PathCase{"Clock", "CLOCK$", 0, "", true, tvnpc::DosDevice::Absent},
                    PathCase{"NotQuiteADevice", "COM5", 0, "COM5", false},
                    PathCase{"DeviceInAMissingDirectory", "none\\NUL", tvnpc::DOS_PATH_NOT_FOUND, "", false}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The DOS program given a name outside drive C: fails as for a missing file, and nothing outside changes.
TEST_F(PcTest, TvnprogCannotReachOutsideDriveC) {
    AddDefaultAdapters();
    // With this file in place, "Failed to find file" below shows that the name was refused, not
    // that nothing was there.
    std::ofstream(root_ / "image.bin") << "outside";

    const PcResult read = RunTvnprog({"/r", "..\\out.bin"});
    EXPECT_NE(read.out.find("Failed to create file ..\\out.bin\r\n"), std::string::npos) << read.out;
    EXPECT_FALSE(fs::exists(root_ / "out.bin"));

    const PcResult write = RunTvnprog({"/w", "..\\image.bin"});
    EXPECT_NE(write.out.find("Failed to find file\r\n"), std::string::npos) << write.out;
    // 40000h bytes are the 256 KiB of the first adapter's flash. All of them still FFh means that
    // nothing was programmed before the program gave up.
    EXPECT_EQ(machine_.adapters[0]->flash.contents, std::vector<uint8_t>(0x40000, 0xFF));
    EXPECT_TRUE(machine_.protocolFaults.empty());
}

// The program's own file names on drive C: that are links, the bench or devices.
TEST_F(PcTest, TvnprogNeitherFollowsADanglingLinkNorTouchesTheBench) {
    AddDefaultAdapters();
    fs::create_symlink(root_ / "made.bin", cwd_ / "DANG");
    fs::create_directories(cwd_ / "tvnbench");
    std::ofstream(cwd_ / "tvnbench/adapter0.bin") << "bench";

    // Three different reasons for one visible failure: a link whose target is missing and outside,
    // a file of the bench, and a device that the PC does not have.
    for (const char* name : {"DANG", "TVNBENCH\\ADAPTER0.BIN", "LPT1"}) {
        const PcResult read = RunTvnprog({"/r", name});
        EXPECT_NE(read.out.find(std::string("Failed to create file ") + name + "\r\n"), std::string::npos) << read.out;
    }
    EXPECT_FALSE(fs::exists(root_ / "made.bin"));
    std::ifstream bench(cwd_ / "tvnbench/adapter0.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bench), {}), "bench");
    // The two entries are DANG and tvnbench. The iterator counts a link itself, so the dangling
    // one is included.
    EXPECT_EQ(std::distance(fs::directory_iterator(cwd_), {}), 2) << "no file for LPT1";
}

TEST_F(PcTest, NulTakesTheFlashAndConShowsIt) {
    AddDefaultAdapters();
    const PcResult toNul = RunTvnprog({"/r", "nul.bin"});
    EXPECT_NE(toNul.out.find("Read flash OK"), std::string::npos) << toNul.out;
    const PcResult toCon = RunTvnprog({"/r", "CON"});
    // The erased flash gives one FFh for each of its 262144 bytes. The count is exact, so the
    // program's own messages must hold no such byte and none may be lost on the way to the
    // console.
    EXPECT_EQ(std::count(toCon.out.begin(), toCon.out.end(), '\xFF'), 0x40000) << "the erased flash, between the percentages";
    EXPECT_NE(toCon.out.find("Read flash OK"), std::string::npos);
    // Run keeps its stdin and stdout files in root_, one level up, so they do not disturb this
    // check.
    EXPECT_TRUE(fs::is_empty(cwd_)) << "no host file for NUL or CON";
}

// The error codes the runtime's C library turns into its failures.
TEST_F(PcTest, FileHandlesAnswerWithDosErrorCodes) {
    // Ten bytes, each equal to its own offset as a digit, so what a read returns tells where it
    // began.
    std::ofstream(cwd_ / "data.bin") << "0123456789";
    tvnpc::DosFiles files(cwd_);
    const tvnpc::DosResult reader = files.open("DATA.BIN", 0);
    ASSERT_EQ(reader.error, 0);
    char buffer[16] = {};
    // The handle was opened with mode 0, for reading only.
    EXPECT_EQ(files.write(uint16_t(reader.value), "x", 1).error, tvnpc::DOS_ACCESS_DENIED);
    // Origin 2 counts from the end: 10 - 4 = 6. The read that follows asks for 16 bytes and gets
    // the 4 that are left, which is a short count and no error.
    EXPECT_EQ(files.seek(uint16_t(reader.value), 2, -4).value, 6u);
    EXPECT_EQ(files.read(uint16_t(reader.value), buffer, sizeof buffer).value, 4u);
    // The buffer was zeroed and is longer than the data, so the four bytes end in a null as the
    // string comparison needs.
    EXPECT_STREQ(buffer, "6789");
    // Before the start of the file: the seek succeeds, the read there fails.
    EXPECT_EQ(files.seek(uint16_t(reader.value), 0, -1).error, 0);
    EXPECT_EQ(files.read(uint16_t(reader.value), buffer, 1).error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.seek(uint16_t(reader.value), 3, 0).error, tvnpc::DOS_INVALID_FUNCTION);
    // The file exists, so the error can only come from the access mode 3.
    EXPECT_EQ(files.open("data.bin", 3).error, tvnpc::DOS_INVALID_ACCESS);
    EXPECT_EQ(files.open("none.bin", 0).error, tvnpc::DOS_FILE_NOT_FOUND);
    // The directory sub was not made in this test. A missing directory gives path not found,
    // unlike the missing file above.
    EXPECT_EQ(files.create("sub\\new.bin").error, tvnpc::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(files.close(uint16_t(reader.value)).error, 0);
    // The first close has freed the number, so using it again is an error. It also leaves all
    // fifteen handles free for the loop below.
    EXPECT_EQ(files.close(uint16_t(reader.value)).error, tvnpc::DOS_INVALID_HANDLE);
    // Handles 5 to 19 hold files; the sixteenth open finds none free.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(files.open("data.bin", 0).error, 0) << i;
    EXPECT_EQ(files.open("data.bin", 0).error, tvnpc::DOS_TOO_MANY_OPEN_FILES);
}

}  // namespace

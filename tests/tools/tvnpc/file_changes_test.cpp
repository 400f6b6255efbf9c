// The DOS calls through which the program replaces and cuts its files, and
// the disk faults that tests put on drive C: (a passing read fault, a close
// that fails), answered as DOS answers them.
#include <unistd.h>

#include <fstream>

#include "tests/tools/tvnpc/pc_fixture.h"
#include "tools/tvnpc/dos_files.h"
#include "tools/tvnpc/dos_path.h"

namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file of SIZE bytes that holds no data.
void SparseFile(const fs::path& file, uintmax_t size) {
    std::ofstream{file};
    fs::resize_file(file, size);
}

TEST_F(PcTest, DeleteAndRenameRefuseWhatDosRefuses) {
    std::ofstream(cwd_ / "old.bin") << "old";
    std::ofstream(cwd_ / "new.bin") << "new";
    std::ofstream(cwd_ / "ro.bin") << "ro";
    fs::permissions(cwd_ / "ro.bin", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directories(cwd_ / "sub");
    tvnpc::DosFiles files(cwd_);
    EXPECT_EQ(files.rename("NEW.BIN", "OLD.BIN").error, tvnpc::DOS_ACCESS_DENIED) << "the new name exists";
    EXPECT_EQ(files.remove("none.bin").error, tvnpc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(files.remove("sub").error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.remove("NUL").error, tvnpc::DOS_ACCESS_DENIED);
    if (::access((cwd_ / "ro.bin").c_str(), W_OK) != 0)  // root may write anything
        EXPECT_EQ(files.remove("RO.BIN").error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.remove("OLD.BIN").error, 0);
    EXPECT_EQ(files.rename("NEW.BIN", "OLD.BIN").error, 0);
    EXPECT_EQ(Content(cwd_ / "OLD.BIN"), "new");
    EXPECT_FALSE(fs::exists(cwd_ / "new.bin"));
    EXPECT_EQ(files.rename("none.bin", "x.bin").error, tvnpc::DOS_FILE_NOT_FOUND);
}

// A hard link on drive C: to one of the bench's images is the bench, whatever its name.
TEST_F(PcTest, AHardLinkToTheBenchIsNoFileOfDriveC) {
    fs::create_directories(cwd_ / "tvnbench");
    std::ofstream(cwd_ / "tvnbench/adapter0.bin") << "flash";
    fs::create_hard_link(cwd_ / "tvnbench/adapter0.bin", cwd_ / "image.bin");
    tvnpc::DosFiles files(cwd_, {}, cwd_ / "tvnbench");
    EXPECT_EQ(files.open("IMAGE.BIN", 0).error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.open("IMAGE.BIN", 2).error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.create("IMAGE.BIN").error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.remove("IMAGE.BIN").error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(files.rename("IMAGE.BIN", "OTHER.BIN").error, tvnpc::DOS_ACCESS_DENIED);
    EXPECT_EQ(Content(cwd_ / "tvnbench/adapter0.bin"), "flash");
}

// A DOS size is 32 bits: a host file of 4 GiB or more does not open, one byte less does.
TEST_F(PcTest, AHostFileOfFourGibibytesIsRefused) {
    SparseFile(cwd_ / "big.bin", 0x100000000ull);
    SparseFile(cwd_ / "most.bin", 0xFFFFFFFFull);
    tvnpc::DosFiles files(cwd_);
    EXPECT_EQ(files.open("BIG.BIN", 0).error, tvnpc::DOS_ACCESS_DENIED);
    const tvnpc::DosResult most = files.open("MOST.BIN", 0);
    ASSERT_EQ(most.error, 0);
    EXPECT_EQ(files.seek(uint16_t(most.value), 2, 0).value, 0xFFFFFFFFu);
}

TEST_F(PcTest, APassingReadFaultFailsItsCountOfReadsOnly) {
    std::ofstream(cwd_ / "tvnmac") << "0123456789";
    tvnpc::DosFiles files(cwd_, {tvnpc::ReadFault{"TVNMAC", 2, 1}, ""});
    const uint16_t handle = uint16_t(files.open("TVNMAC", 0).value);
    char byte = 0;
    EXPECT_EQ(files.read(handle, &byte, 1).value, 1u);
    EXPECT_EQ(files.read(handle, &byte, 1).value, 1u);
    EXPECT_EQ(files.read(handle, &byte, 1).error, 0x1E) << "the byte at 2 fails once";
    EXPECT_EQ(files.read(handle, &byte, 1).value, 1u);
    EXPECT_EQ(byte, '2');
}

TEST_F(PcTest, AFailingCloseClosesTheHandleAndReportsAWriteFault) {
    std::ofstream(cwd_ / "tvnlog.log") << "";
    tvnpc::DosFiles files(cwd_, {std::nullopt, "TVNLOG.LOG"});
    const uint16_t handle = uint16_t(files.open("tvnlog.log", 2).value);
    EXPECT_EQ(files.write(handle, "x", 1).value, 1u);
    EXPECT_EQ(files.commit(handle).error, 0);
    EXPECT_EQ(files.close(handle).error, 0x1D);
    EXPECT_EQ(files.close(handle).error, tvnpc::DOS_INVALID_HANDLE);
    EXPECT_EQ(files.commit(handle).error, tvnpc::DOS_INVALID_HANDLE);
    EXPECT_EQ(Content(cwd_ / "tvnlog.log"), "x");
    const uint16_t other = uint16_t(files.create("OTHER.LOG").value);
    EXPECT_EQ(files.close(other).error, 0);
}

}  // namespace

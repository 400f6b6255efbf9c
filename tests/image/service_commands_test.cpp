// The service commands: dump with the status register, status write, and the
// erase command as the front end runs it.
#include "app/options.h"
#include "console/console.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "tests/image/image_fixture.h"
#include "tools/sample_image/sample_image.h"

namespace {

using ServiceCommand = EachKindImage;

TEST_P(ServiceCommand, DumpShowsTheBytesAtAnyPositionWithTheStatus) {
    Cur().flash.status = 0x0C;
    for (const uint32_t position : {CONFIG_OFFSET, 1u, 0u}) {
        SCOPED_TRACE(position);
        const std::string dump = Output([&] { HexDump(before.data() + position, 256); });
        char line[80];
        std::snprintf(line, sizeof line, "Print flash content at 0x%X, status register 0xC\n", position);
        EXPECT_EQ(Output([&] { EXPECT_EQ(DumpFlash(position), 1); }), line + dump);
    }
}

TEST_P(ServiceCommand, DumpRefusesPositionsPastTheLastBlock) {
    for (const int32_t position : {int32_t(CONFIG_OFFSET + 1), -1, int32_t(0x80000000)})
        EXPECT_EQ(Output([&] { EXPECT_EQ(DumpFlash(uint32_t(position)), 0); }),
                  "Invalid Position, valid: 0x0 - 0x3FF00\n");
    EXPECT_EQ(AccessesTo(kind_), 0u);
}

TEST_P(ServiceCommand, DumpGoesOnButFailsWhenTheStatusReadFails) {
    Cur().flash.status = 0x0C;
    Cur().flash.faults.goStuckOpcode = 0x05;  // status read
    const std::string dump = Output([&] { HexDump(before.data() + CONFIG_OFFSET, 256); });
    EXPECT_EQ(Output([&] { EXPECT_EQ(DumpFlash(CONFIG_OFFSET), 0); }),
              "Failed to SPI_ReadSR\nPrint flash content at 0x3FF00, status register 0x0\n" + dump);
}

TEST_P(ServiceCommand, StatusWriteNamesTheAtmelPartWhateverWasIdentified) {
    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteStatusRegister(0x1C), 1); }),
              "Writing 0x1C to ATMEL25F2048 status register\n");
    EXPECT_EQ(Cur().flash.status & 0x9C, 0x1C);
}

TEST_P(ServiceCommand, StatusWriteStopsWhenWriteEnableFails) {
    Cur().flash.faults.latchNeverSets = true;
    // The write enable's poll for the latch fails first; its message nests inside.
    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteStatusRegister(0x1C), 0); }),
              "Failed to SPI_PollSR\nFailed to SPI_WriteEN\n");
    EXPECT_EQ(Cur().flash.status & 0x9C, 0);
}

// The erase command runs inside the front end, after the adapter list.
class EraseCommand : public EachKindImage {
protected:
    // Runs "tvnprog /c N /e", which must end with expectedStatus; returns what follows
    // the "Current:" line.
    std::string RunErase(int expectedStatus) {
        machine.ram[0] = 0x12;  // the A20 test sees distinct memory at 0 and 1 MiB
        machine.ram[0x100000] = 0x34;
        std::string words[] = {"tvnprog", "/c", std::to_string(kind_), "/e"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
        int status = -1;
        const std::string out = Output([&] { status = TvnMain(4, argv); });
        EXPECT_EQ(status, expectedStatus);
        const size_t current = out.find("Current: ");
        return current == std::string::npos ? out : out.substr(out.find('\n', current) + 1);
    }
};

TEST_P(EraseCommand, ErasesEverythingAfterAnImageWrite) {
    const std::string path = WriteFile("image.bin", MakeSampleImage(0x1E5A, 0x4100, FLASH_SIZE));
    Output([&] { WriteFlashFromFile(path.c_str()); });
    EXPECT_EQ(RunErase(0), "Erase OK\n");
    EXPECT_EQ(FirstDifference(Flash(), Bytes(FLASH_SIZE, 0xFF)), -1);
}

TEST_P(EraseCommand, FailingSectorStopsTheErase) {
    Cur().flash.faults.goStuckOpcode = kind_ == 0 ? 0x52 : 0xD8;  // the parts' sector erase
    EXPECT_EQ(RunErase(2), "Failed to SPI_SecErase\nFailed to erase\n");
    EXPECT_EQ(FirstDifference(Flash(), before), -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ServiceCommand, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, EraseCommand, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);

}  // namespace

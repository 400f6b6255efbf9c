// The loader's DOS services that the tables' runs of TVNPROG.COM do not reach
// (standard input, date and time, a function it does not provide), asked by
// service_probe.S on both emulators: input comes back byte for byte through
// reads of 16 bytes up to the end of file, the date and time are the
// firmware's clock with a day of the week that fits the date, and AH=30h ends
// the run with status 3 and names the function.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/fullsystem/emulators.h"
#include "tests/fullsystem/scratch.h"
#include "tools/bootdisk/boot_disk.h"

namespace fs = std::filesystem;

namespace {

const std::string INPUT = "first line\r\nsecond line, longer than sixteen bytes\r\nno line end";
const size_t CLOCK_BYTES = 9;  // written as two hexadecimal digits each
const unsigned BOOT_TIMEOUT_SECONDS = 60;

void ExpectClock(const std::string& digits) {
    ASSERT_EQ(digits.size(), 2 * CLOCK_BYTES) << digits;
    ASSERT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
    const auto byte = [&](size_t i) { return unsigned(std::stoul(digits.substr(2 * i, 2), nullptr, 16)); };
    const std::chrono::year_month_day date{std::chrono::year(int(byte(0) | byte(1) << 8)),
                                           std::chrono::month(byte(2)), std::chrono::day(byte(3))};
    ASSERT_TRUE(date.ok()) << int(date.year()) << "-" << byte(2) << "-" << byte(3);
    EXPECT_EQ(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding(), byte(4)) << "0 is Sunday";
    // The emulators' clocks start from the host's, in UTC (QEMU) or local time (Bochs).
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    EXPECT_LE(std::chrono::abs(std::chrono::sys_days(date) - today).count(), 1);
    EXPECT_LT(byte(5), 24u);
    EXPECT_LT(byte(6), 60u);
    EXPECT_LT(byte(7), 60u);
    EXPECT_LT(byte(8), 100u);
}

void ProbeServices(Emulator emulator) {
    if (!fs::exists(EmulatorProgram(emulator))) GTEST_SKIP() << EmulatorProgram(emulator) << " is not installed";
    const ScratchDir work;
    ASSERT_FALSE(work.path.empty());
    const fs::path disk = work.path / "disk.img";
    WriteBootDisk(disk, BuildDir() / "bootpc.bin", TVN_SERVICE_PROBE, {{{}, std::nullopt, INPUT}});
    const Boot boot = BootDisk(emulator, disk, work.path, BOOT_TIMEOUT_SECONDS);
    ASSERT_TRUE(boot.finished) << boot.log;
    ASSERT_EQ(boot.runs.size(), 1u) << boot.log;
    const BootedRun& run = boot.runs[0];
    ASSERT_EQ(run.output.substr(0, INPUT.size()), INPUT);
    ExpectClock(run.output.substr(INPUT.size()));
    EXPECT_EQ(run.report.count("status") ? run.report.at("status") : "(none)", "3");
    EXPECT_EQ(run.report.count("unsupported") ? run.report.at("unsupported") : "(none)", "INT 21h AH=30h");
}

TEST(QemuLoader, ProvidesInputClockAndRefusesTheRest) { ProbeServices(Emulator::Qemu); }

TEST(BochsLoader, ProvidesInputClockAndRefusesTheRest) { ProbeServices(Emulator::Bochs); }

}  // namespace

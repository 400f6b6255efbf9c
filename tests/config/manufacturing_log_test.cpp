// Records of "tvnlog.log": date, time, check value, and the file kept as a
// DOS text file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include "config/manufacturing_log.h"
#include "tests/config/config_fixture.h"

namespace {

struct ClockCase {
    const char* name;
    sim::Clock clock;
    const char* record;  // the record of the text "ABC" as it reaches the file
};

class LogClock : public ConfigTest, public ::testing::WithParamInterface<ClockCase> {};

// The check value is the sum of the eight date and time numbers plus 0xF800,
// in 16 bits, without leading zeros.
TEST_P(LogClock, StampsTheRecord) {
    machine.clock = GetParam().clock;
    WriteFile("tvnlog.log", "");
    const Outcome o = Run([] {
        WriteLogRecord("ABC");
        return uint8_t(1);
    });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadText("tvnlog.log"), GetParam().record);
}

sim::Clock At(uint16_t year, uint8_t month, uint8_t day, uint8_t dayOfWeek, uint8_t hour, uint8_t minute,
              uint8_t second, uint8_t hundredths) {
    return {.fixed = true, .year = year, .month = month, .day = day, .dayOfWeek = dayOfWeek, .hour = hour,
            .minute = minute, .second = second, .hundredths = hundredths};
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, LogClock,
    ::testing::Values(
        // 2011+5+17+2+14+30+45+12 = 0x858; 0x858 + 0xF800 wraps to 0x58.
        ClockCase{"Tuesday", At(2011, 5, 17, 2, 14, 30, 45, 12), "2011051702143045012_ABC_58\r\r\n"},
        ClockCase{"FiveHundredths", At(2011, 5, 17, 2, 14, 30, 45, 5), "2011051702143045005_ABC_51\r\r\n"},
        // 2012+1+1+0+0+0+0+0 = 0x7DE: 0xFFDE, four digits.
        ClockCase{"NewYearSunday", At(2012, 1, 1, 0, 0, 0, 0, 0), "2012010100000000000_ABC_ffde\r\r\n"},
        ClockCase{"LastMoment", At(2099, 12, 31, 4, 23, 59, 59, 99), "2099123104235959099_ABC_152\r\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LogFileCase {
    const char* name;
    std::string before;
    std::string after;  // without the new record
};

class LogFile : public ConfigTest, public ::testing::WithParamInterface<LogFileCase> {};

// The record goes at the end, in place of a last end-of-file mark.
TEST_P(LogFile, AppendsAtTheEnd) {
    WriteFile("tvnlog.log", GetParam().before);
    const Outcome o = Run([] {
        WriteLogRecord("ABC");
        return uint8_t(1);
    });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(ReadText("tvnlog.log"), GetParam().after + "2011051702143045012_ABC_58\r\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LogFile,
    ::testing::Values(LogFileCase{"Empty", "", ""},
                      LogFileCase{"OneRecord", "2011051702143045012_X_58\r\r\n", "2011051702143045012_X_58\r\r\n"},
                      LogFileCase{"EndOfFileMark", "old\r\n\x1A", "old\r\n"},
                      LogFileCase{"OnlyTheMark", "\x1A", ""},
                      LogFileCase{"MarkNotAtTheEnd", "a\x1A" "b", "a\x1A" "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line feed of the caller's text becomes CR LF.
TEST_F(ConfigTest, LineFeedsOfTheTextBecomeCrLf) {
    WriteFile("tvnlog.log", "");
    Run([] {
        WriteLogRecord("one\ntwo\n");
        return uint8_t(1);
    });
    EXPECT_EQ(ReadText("tvnlog.log"), "2011051702143045012_one\r\ntwo\r\n_58\r\r\n");
}

// The longest text a record takes, 484 characters, arrives whole.
TEST_F(ConfigTest, LongestTextFitsTheRecord) {
    WriteFile("tvnlog.log", "");
    machine.clock = At(2011, 5, 17, 2, 14, 30, 45, 12);
    const Outcome o = Run([] {
        WriteLogRecord(std::string(LOG_TEXT_MAX, 'x').c_str());
        return uint8_t(1);
    });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(ReadText("tvnlog.log"), "2011051702143045012_" + std::string(LOG_TEXT_MAX, 'x') + "_58\r\r\n");
}

TEST_F(ConfigTest, MissingLogIsNotCreated) {
    const Outcome o = Run([] {
        WriteLogRecord("ABC");
        return uint8_t(1);
    });
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: Failed to open log file.\n");
    EXPECT_FALSE(Exists("tvnlog.log"));
}

// A record the disk cuts short (here a file-size limit a few bytes past the log's end) is cut off
// again, the end-of-file mark it replaced put back, so the next station's record starts on a line
// of its own.
TEST_F(ConfigTest, ARecordCutShortIsCutOffAgainWithItsMark) {
    const std::string before = "2011051702143045012_PREVIOUS (12-34-56-00-00-2A)_58\r\r\n";
    for (const std::string& log : {before + "\x1a", before}) {
        SCOPED_TRACE(log.size());
        WriteFile("tvnlog.log", Bytes(log.begin(), log.end()));
        const Outcome o = Run([] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            static rlimit normal = limit;
            // Lifted again before the child's state is saved (handlers run last registered first).
            std::atexit([] { setrlimit(RLIMIT_FSIZE, &normal); });
            limit.rlim_cur = 80;
            setrlimit(RLIMIT_FSIZE, &limit);
            WriteLogRecord("ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)");
            return uint8_t(1);
        });
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "Error: Failed to write log to log file!!.\n");
        EXPECT_EQ(ReadText("tvnlog.log"), log);
    }
}

TEST_F(ConfigTest, LogThatCannotBePositioned) {
    ASSERT_EQ(mkfifo("tvnlog.log", 0600), 0);
    const Outcome o = Run([] {
        WriteLogRecord("ABC");
        return uint8_t(1);
    });
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Error: Failed to set the log file pointer to the end!!\n");
}

}  // namespace

// tvnline log check over logs that /m wrote in both programs (tvnprog and
// TVNPROG.COM), and over records that are not what /m writes.
#include "tests/tools/tvnline/line_fixture.h"
#include <unistd.h>

#include <fstream>

#include "tools/tvnline/log_check.h"

namespace {

namespace fs = std::filesystem;
using LogCheckTest = LineTest;

// Copies by iterators and not as a C string, so zero bytes survive; the logs with NUL fill depend
// on that.
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// The way back from Text, with the same care for zero bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Two stations share one address file: station A in the test's directory on
// the emulated PC, station B beside it on the host, each with its own log.
class TwoStations : public LogCheckTest {
protected:
    // The base must run first: it prepares cwd_ and the log of station A, on which the lines below
    // build.
    void SetUp() override {
        LogCheckTest::SetUp();
        // 10 was handed out last and 13 is the limit, which leaves 11, 12 and 13 for the two
        // stations together.
        WriteBytes("tvnmac", {0x12, 0x34, 0x56, 0, 0, 0x10, 0, 0x12, 0x34, 0x56, 0, 0, 0x13, 0});
        fs::create_directory(cwd_ / "b");
        // The link makes both stations count in the same file, while the logs stay apart.
        fs::create_symlink("../tvnmac", cwd_ / "b" / "tvnmac");
        WriteBytes("b/tvnlog.log", {});
    }
    // Runs in directory b, so /m finds the linked address file and the log of station B there.
    ProgramRun MarketOnB(const std::string& serial) {
        return RunProgram({(BuildDir() / "tvnprog").string(), "/m"}, cwd_ / "b", serial + "\ny\n");
    }
    // Full paths, since the report repeats the names as given and the tests compare them to the
    // letter.
    std::string a() const { return (cwd_ / "tvnlog.log").string(); }
    std::string b() const { return (cwd_ / "b" / "tvnlog.log").string(); }
};

TEST_F(TwoStations, LogsWrittenByBothTargetsAreCleanAndDuplicatesAcrossThemAreNamedWithFileAndLine) {
    if (!DosBuilt()) GTEST_SKIP() << "build/tvnpc or build/TVNPROG.COM not built";
    // The stations take turns on purpose: A gets 11, B gets 12, A gets 13, and B finds the range
    // used up. Both logs then hold two records, and that of B has one of each kind.
    ASSERT_TRUE(Contains(Market("STATION-A-BOARD1", true).out, "OK"));
    ASSERT_TRUE(Contains(MarketOnB("STATION-B-BOARD1").out, "OK"));
    ASSERT_TRUE(Contains(Market("STATION-A-BOARD2", true).out, "OK"));
    ASSERT_TRUE(Contains(MarketOnB("STATION-B-BOARD2").out, "Error: MAC address exceeds the Limit"));

    const ProgramRun clean = Tvnline({"log", "check", a(), b()});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
    // A used-up range is a normal record, so the logs are still clean. It adds no address: 2 from
    // A and 1 from B make the 3 programmed.
    EXPECT_EQ(clean.out, a() + ": 2 records: 2 programmed, 0 range used up, 0 malformed\n" + b() +
                             ": 2 records: 1 programmed, 1 range used up, 0 malformed\n"
                             "addresses programmed: 3, first 12-34-56-00-00-11, last 12-34-56-00-00-13\n"
                             "clean\n");

    // Station B's log gains a copy of station A's first record.
    const std::string logA = Text(ReadBytes("tvnlog.log"));
    // The 3 covers the line end 0D 0D 0A, so the copy is a complete record with its check value
    // intact. The only thing wrong with it is that it occurs twice.
    const std::string firstA = logA.substr(0, logA.find("\r\r\n") + 3);
    WriteBytes("b/tvnlog.log", Bytes(Text(ReadBytes("b/tvnlog.log")) + firstA));
    const ProgramRun twice = Tvnline({"log", "check", a(), b()});
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(Contains(twice.out, "address 12-34-56-00-00-11 programmed more than once: " + a() + " line 1, " + b() +
                                        " line 4\n"))
        << twice.out;
    // The copy repeats the serial number along with the address, and the two duplicates are
    // reported separately.
    EXPECT_TRUE(Contains(twice.out, "serial# [STATION-A-BOARD1] programmed more than once: "));
    EXPECT_TRUE(twice.out.ends_with("not clean\n"));
}

TEST_F(LogCheckTest, AnAlteredCheckValueIsAMalformedRecordNamedByFileAndLine) {
    WriteBytes("tvnmac", {0x12, 0x34, 0x56, 0, 0, 0x10, 0, 0x12, 0x34, 0x56, 0, 0, 0x20, 0});
    ASSERT_TRUE(Contains(Market("ABCDEFGHIJKLMNOP").out, "OK"));
    ASSERT_TRUE(Contains(Market("ABCDEFGHIJKLMNOQ").out, "OK"));
    std::string log = Text(ReadBytes("tvnlog.log"));
    // Searching from the end finds the line end of the second record; the byte before it is the
    // last digit of the check value.
    const size_t secondEnd = log.rfind("\r\r\n");
    // Swaps in a digit that is sure to differ: a 0 becomes 1, anything else becomes 0.
    log[secondEnd - 1] = log[secondEnd - 1] == '0' ? '1' : '0';
    WriteBytes("tvnlog.log", Bytes(log));

    const ProgramRun run = Tvnline({"log", "check", "tvnlog.log"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, "malformed record: tvnlog.log line 2: check value \"")) << run.out;
    // The damaged record still counts as one of the 2 records but no longer as programmed.
    EXPECT_TRUE(Contains(run.out, "tvnlog.log: 2 records: 1 programmed, 0 range used up, 1 malformed\n"));
}

TEST_F(LogCheckTest, AnUnreadableLogStopsTheCheckWithStatusTwoAndNothingOnStandardOutput) {
    fs::create_directory(cwd_ / "dir");
    // The readable tvnlog.log comes first on the command line, so empty standard output shows that
    // no partial report is printed before the failure.
    for (const char* name : {"missing.log", "dir"}) {
        const ProgramRun run = Tvnline({"log", "check", "tvnlog.log", name});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(std::string("tvnline: ") + name + ": ")) << run.err;
    }
}

// Records as the log could hold them, with the check value they need: the
// stamp 2011-05-17 (Tuesday) 14:30:45.12 sums to 2,136, plus 0xF800 is 0x10058 -> 58.
struct RecordCase {
    const char* name;
    std::string bytes;
    tvnline::RecordKind kind;
    std::string problem;  // part of the problem text for a malformed record
};

TEST(ParseLog, TellsEachRecordKindAndWhatIsWrongWithAMalformedOne) {
    using tvnline::RecordKind;
    // The 19 digits are year 2011, month 05, day 17, weekday 02, then 14, 30, 45 and 012 for the
    // time. Their sum 2011 + 5 + 17 + 2 + 14 + 30 + 45 + 12 is the 2,136 named above, and the
    // weekday is part of it.
    const std::string stamp = "2011051702143045012_";
    // The serial number is 16 characters of any kind shown here, blanks and underscores included,
    // so a record cannot be split at the first blank or underscore. With 31 February the sum would
    // be 2,147 and the check value 63, yet the day is what must be reported. The 1A at the end of
    // a log is no record and no error.
    const RecordCase cases[] = {
        {"programmed", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n", RecordKind::Programmed, ""},
        {"blanks and underscores in the serial#", stamp + "AB_D EFGHIJKLM_P (12-34-56-00-00-2B)_58\r\r\n",
         RecordKind::Programmed, ""},
        {"range used up", stamp + "Error: MAC address exceeds the Limit\r\n_58\r\r\n", RecordKind::RangeUsedUp, ""},
        {"end-of-file mark after the record", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n\x1A",
         RecordKind::Programmed, ""},
        {"wrong check value", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_59\r\r\n", RecordKind::Malformed,
         "check value \"59\", its date and time give \"58\""},
        {"check value with a leading zero", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_058\r\r\n",
         RecordKind::Malformed, "check value"},
        {"31 February", "2011023102143045012_ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n", RecordKind::Malformed,
         "day 31 does not exist in 2011-02"},
        {"hundredths 100", "2011051702143045100_ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n", RecordKind::Malformed,
         "time"},
        {"18 digits", "201105170214304501_ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n", RecordKind::Malformed,
         "19 digits"},
        {"line end CR LF only, as converted by another program", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\n",
         RecordKind::Programmed, ""},
        {"line end LF only", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\n", RecordKind::Malformed,
         "does not end with 0D 0D 0A"},
        {"torn", stamp + "ABCDEFGH", RecordKind::Malformed, "does not end with 0D 0D 0A"},
        {"control bytes in the check value are echoed escaped",
         stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_5\x1B[2J\x9B\r\r\n", RecordKind::Malformed,
         "check value \"5\\x1B[2J\\x9B\""},
        {"serial# of 15", stamp + "ABCDEFGHIJKLMNO (12-34-56-00-00-2B)_58\r\r\n", RecordKind::Malformed, "neither"},
        {"lower-case address", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2b)_58\r\r\n", RecordKind::Malformed,
         "neither"},
        {"no check value", stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)\r\r\n", RecordKind::Malformed, "check value"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = tvnline::ParseLog(Bytes(c.bytes));
        // One entry per row, which also shows that neither the end-of-file mark nor a torn end
        // adds a second one. The lines below read element 0 and rely on it.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].kind, c.kind) << records[0].problem;
        EXPECT_TRUE(Contains(records[0].problem, c.problem)) << records[0].problem;
    }
}

TEST(ParseLog, CountsTheUsedUpRangesSecondLineSoLaterRecordsAreNamedByTheirOwnLine) {
    const std::string stamp = "2011051702143045012_";
    // The second record carries 59 where its stamp gives 58. A malformed record is the kind a user
    // looks up by line, so its number has to be right.
    const auto records = tvnline::ParseLog(Bytes(stamp + "Error: MAC address exceeds the Limit\r\n_58\r\r\n" + stamp +
                                                 "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_59\r\r\n"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].line, 1u);
    EXPECT_EQ(records[1].line, 3u);
    EXPECT_EQ(records[1].kind, tvnline::RecordKind::Malformed);
}

// Whatever lies between records, each record after it is read as written.
struct StreamCase {
    const char* name;
    std::string bytes;
    // The word "range" stands for a record of a used-up range, as the comparison in the test
    // shows.
    std::vector<std::pair<unsigned, std::string>> records;  // line and "" for a programmed record, else a problem
};

// Feeds damaged logs to LogReader and expects the damage to be listed as an entry of its own, with
// the good records around it still read as programmed.
TEST(ParseLog, ReadingResynchronisesAtEveryRecordSoNothingHidesTheBoardsAfterIt) {
    const std::string stamp = "2011051702143045012_";
    const std::string record = stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n";
    const std::string usedUp = stamp + "Error: MAC address exceeds the Limit\r\n_58\r\r\n";
    const StreamCase cases[] = {
        {"torn record, the next one on the same line", stamp + "ABCDEFGH" + record,
         {{1, "does not end with 0D 0D 0A"}, {1, ""}}},
        {"torn record ending in digits", stamp + "ABCDEFGH12345" + record, {{1, "does not end"}, {1, ""}}},
        {"torn record, then NUL fill", record + stamp + "ABC" + std::string(300, '\0') + record,
         {{1, ""}, {2, "does not end"}, {2, "300 zero bytes (NUL fill)"}, {2, ""}}},
        {"a blank line", record + "\r\n" + record, {{1, ""}, {2, "a blank line"}, {3, ""}}},
        {"a stray end-of-file mark", record + "\x1A" + record, {{1, ""}, {2, "a stray end-of-file mark (1A)"}, {2, ""}}},
        {"end-of-file marks", record + "\x1A\x1A" + record, {{1, ""}, {2, "2 end-of-file marks (1A)"}, {2, ""}}},
        {"a line of other text", record + "hello\r\n" + usedUp + record,
         {{1, ""}, {2, "does not begin with 19 digits"}, {3, "range"}, {5, ""}}},
        {"a digit before a record", "1" + record, {{1, "does not begin with 19 digits"}, {1, ""}}},
        {"a record far longer than any", stamp + std::string(5000, 'A') + "\r\r\n" + record,
         {{1, "holds 5023 bytes, more than any record"}, {2, ""}}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In one piece, and in pieces of one byte: a record read across pieces is the same record.
        for (const size_t pieceSize : {c.bytes.size(), size_t(1)}) {
            // A new reader for each piece size, because it keeps the records and the unfinished
            // bytes of what it was fed.
            tvnline::LogReader reader;
            // The last piece may be shorter, which substr allows. With pieces of one byte, a line
            // end or a stamp is split at every possible place.
            for (size_t at = 0; at < c.bytes.size(); at += pieceSize)
                reader.Feed(std::string_view(c.bytes).substr(at, pieceSize));
            // Finish tells the reader that no more bytes come; the records are compared only after
            // it.
            reader.Finish();
            const auto& records = reader.records();
            // Stops here on a wrong count, as the loop below indexes both lists with the same k.
            ASSERT_EQ(records.size(), c.records.size()) << pieceSize;
            for (size_t k = 0; k < records.size(); ++k) {
                EXPECT_EQ(records[k].line, c.records[k].first) << k;
                if (c.records[k].second.empty()) {
                    EXPECT_EQ(records[k].kind, tvnline::RecordKind::Programmed) << k << ": " << records[k].problem;
                } else if (c.records[k].second == "range") {
                    EXPECT_EQ(records[k].kind, tvnline::RecordKind::RangeUsedUp) << k;
                } else {
                    EXPECT_EQ(records[k].kind, tvnline::RecordKind::Malformed) << k;
                    EXPECT_TRUE(Contains(records[k].problem, c.records[k].second)) << k << ": " << records[k].problem;
                }
            }
        }
    }
}

TEST_F(LogCheckTest, AConvertedLogIsReadRecordByRecordAndNoted) {
    const std::string stamp = "2011051702143045012_";
    // Both line ends have lost one CR, while the CR LF inside the used-up record is as /m writes
    // it. The note must therefore count 2 records and not 3.
    WriteBytes("tvnlog.log", Bytes(stamp + "Error: MAC address exceeds the Limit\r\n_58\r\n" + stamp +
                                   "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\n"));
    const ProgramRun run = Tvnline({"log", "check", "tvnlog.log"});
    // A converted log is worth a note but is no error: the status stays 0 and the last line says
    // clean.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "tvnlog.log: 2 records: 1 programmed, 1 range used up, 0 malformed\n"
              "note: tvnlog.log: 2 records end with CR LF, not CR CR LF: the file was converted by another program; "
              "read record by record\n"
              "addresses programmed: 1, first 12-34-56-00-00-2B, last 12-34-56-00-00-2B\n"
              "clean\n");
}

TEST_F(LogCheckTest, ADuplicateAfterATornRecordAndNulFillIsFound) {
    const std::string stamp = "2011051702143045012_";
    const std::string record = stamp + "ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n";
    WriteBytes("tvnlog.log", Bytes(record + stamp + "QRSTUV" + std::string(512, '\0') + record));
    const ProgramRun run = Tvnline({"log", "check", "tvnlog.log"});
    EXPECT_EQ(run.status, 1);
    // The torn record and the 512 zero bytes are the 2 malformed entries; the two whole records
    // make up the 4.
    EXPECT_TRUE(Contains(run.out, "tvnlog.log: 4 records: 2 programmed, 0 range used up, 2 malformed\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "address 12-34-56-00-00-2B programmed more than once: tvnlog.log line 1, "
                                  "tvnlog.log line 2\n"))
        << run.out;
}

// One file under two names (a hard link, and the same path written another
// way) is one station's log: read once, its records not counted twice.
TEST_F(LogCheckTest, OneFileNamedTwiceIsReadOnce) {
    // A single good record is enough: read a second time under another name, it would be reported
    // as a duplicate and turn the status to 1.
    const std::string record = "2011051702143045012_ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n";
    WriteBytes("tvnlog.log", Bytes(record));
    fs::create_hard_link(cwd_ / "tvnlog.log", cwd_ / "link.log");
    // The first name is the one read. The other two get a line that points back to it, and they
    // add nothing to the totals.
    const ProgramRun run = Tvnline({"log", "check", "tvnlog.log", "link.log", "./tvnlog.log"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out,
              "tvnlog.log: 1 records: 1 programmed, 0 range used up, 0 malformed\n"
              "link.log: the same file as tvnlog.log (one device and inode), read once\n"
              "./tvnlog.log: the same file as tvnlog.log (one device and inode), read once\n"
              "addresses programmed: 1, first 12-34-56-00-00-2B, last 12-34-56-00-00-2B\n"
              "clean\n");
}

// A log larger than any limit on memory the check runs under: it streams.
TEST_F(LogCheckTest, ALogLargerThanTheMemoryAllowedIsStreamed) {
    const std::string record = "2011051702143045012_ABCDEFGHIJKLMNOP (12-34-56-00-00-2B)_58\r\r\n";
    // 300 times 2^20 is 314,572,800, the number of zero bytes the report must give.
    constexpr off_t HOLE = off_t(300) << 20;
    {
        // The inner block closes the stream, so the record is on file before truncate sets the new
        // length.
        std::ofstream out(cwd_ / "big.log", std::ios::binary);
        out << record;
    }
    // Growing a file with truncate adds bytes that read as zero. Where the file system keeps them
    // as a hole, they take almost no disk space.
    ASSERT_EQ(truncate((cwd_ / "big.log").c_str(), off_t(record.size()) + HOLE), 0);
    {
        // Append mode puts the record behind the hole; opening without it would empty the file.
        std::ofstream out(cwd_ / "big.log", std::ios::binary | std::ios::app);
        out << record;
    }
#ifdef __SANITIZE_ADDRESS__
    const std::string limit = "";  // AddressSanitizer reserves more address space than any such limit allows
#else
    // ulimit -v counts in units of 1024 bytes, so this allows 200 MiB of address space, less than
    // the 300 MiB of zeros. A check that loaded the whole file would fail.
    const std::string limit = "ulimit -v 204800 && ";
#endif
    // The argument after the script becomes $0, so the path reaches exec as one word whatever it
    // contains. exec keeps the limit and replaces the shell, so the status seen is that of tvnline
    // itself.
    const ProgramRun run = RunProgram(
        {"/bin/sh", "-c", limit + "exec \"$0\" log check big.log", (BuildDir() / "tvnline").string()}, cwd_, "");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.out, "big.log: 3 records: 2 programmed, 0 range used up, 1 malformed\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "malformed record: big.log line 2: 314572800 zero bytes (NUL fill)\n")) << run.out;
}

}  // namespace

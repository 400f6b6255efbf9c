// tvnprog, and TVNPROG.COM on tvnpc, stopped by SIGKILL, SIGTERM or SIGSEGV
// (standing for a crash) at a random moment of /w, /e, /m and /l, on both
// adapter kinds: the bench is readable afterwards, every image
// holds 262,144 bytes, and every flash holds a state the run passed through.
// TVN_KILL_TRIALS sets the runs per program, operation, kind and signal
// (scripts/kill-soak runs 125 of each, 1,000 of tvnprog per signal).
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <random>

#include "tests/tools/tvnbench/bench_fixture.h"
#include "tools/benchdir/bench_json.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr size_t FLASH = 262144, SECTOR = 65536;

// Whether S is a moment of going from A to B the way the flash commands do it:
// sector by sector upwards, each sector erased, then programmed upwards. Below
// some address S holds B; the sector of that address holds erased bytes or
// (while its erase runs) A's; the sectors above it hold A.
bool Between(const Bytes& a, const Bytes& b, const Bytes& s) {
    size_t p = 0;
    while (p < FLASH && s[p] == b[p]) ++p;
    if (p == FLASH) return true;
    const size_t end = (p / SECTOR + 1) * SECTOR;
    for (size_t i = p; i < end; ++i)
        if (s[i] != 0xFF && s[i] != a[i]) return false;
    for (size_t i = end; i < FLASH; ++i)
        if (s[i] != a[i]) return false;
    return true;
}

bool PassedThrough(const std::vector<Bytes>& states, const Bytes& s) {
    if (s == states.front()) return true;
    for (size_t i = 0; i + 1 < states.size(); ++i)
        if (Between(states[i], states[i + 1], s)) return true;
    return false;
}

// A pattern unlike an image and unlike erased flash, so a torn erase shows.
Bytes Pattern(uint8_t seed) {
    Bytes bytes(FLASH);
    for (size_t i = 0; i < FLASH; ++i) bytes[i] = uint8_t(i * 7 + (i >> 9) + seed);
    return bytes;
}

struct Operation {
    const char* name;
    std::vector<std::string> words;  // after /c N
    std::string input;
};

const Operation OPERATIONS[] = {
    {"w", {"/w", "fw.bin"}, ""},
    {"e", {"/e"}, ""},
    {"m", {"/m"}, "ABCDEFGHIJKLMNOP\ny\n"},
    {"l", {"/l"}, ""},
};

struct Program {
    std::vector<std::string> argv;  // up to the program's words
    size_t imageBytes;              // of the image /w writes; tvnpc takes 4 to 11 s for a whole flash
};

// tvnprog, and tvnpc when it is built.
std::vector<Program> Programs() {
    std::vector<Program> programs = {{{(BuildDir() / "tvnprog").string()}, FLASH}};
    const fs::path emulator = BuildDir() / "tvnpc", program = BuildDir() / "TVNPROG.COM";
    if (fs::exists(emulator) && fs::exists(program)) programs.push_back({{emulator.string(), program.string()}, 0x4000});
    return programs;
}

// Starts ARGV in DIR with INPUT on its standard input, sends SIGNAL after
// DELAY (unless it ended before) and returns its wait status.
int RunAndSignal(const fs::path& dir, std::vector<std::string> argv, const std::string& input, Clock::duration delay,
                 int signal) {
    const fs::path inputFile = dir / "input.txt";
    std::ofstream(inputFile) << input;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(inputFile.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    const auto until = Clock::now() + delay;
    int wstatus = 0;
    while (Clock::now() < until)
        if (waitpid(pid, &wstatus, WNOHANG) == pid) return wstatus;
    kill(pid, signal);
    waitpid(pid, &wstatus, 0);
    return wstatus;
}

class KillTest : public BenchDirTest {
protected:
    // The bench every run starts from: both flashes hold a pattern; the files /w and /m need.
    void MakeTemplate(const fs::path& dir) {
        fs::create_directories(dir);
        ASSERT_EQ(RunProgram({(BuildDir() / "tvnbench").string(), "init"}, dir, "").status, 0);
        ASSERT_EQ(RunProgram({(BuildDir() / "tvnbench").string(), "set", "--clock", "fixed"}, dir, "").status, 0);
        for (size_t k = 0; k < 2; ++k) {
            const Bytes pattern = Pattern(uint8_t(k * 0x55));
            std::ofstream(dir / "tvnbench" / ("adapter" + std::to_string(k) + ".bin"), std::ios::binary)
                .write(reinterpret_cast<const char*>(pattern.data()), FLASH);
        }
        const Bytes tvnmac = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
        std::ofstream(dir / "tvnmac", std::ios::binary).write(reinterpret_cast<const char*>(tvnmac.data()), 14);
        std::ofstream(dir / "tvnlog.log", std::ios::binary) << "\r\r\n";
    }

    fs::path Fresh(const std::string& name) {
        const fs::path dir = root_ / name;
        fs::remove_all(dir);
        fs::copy(root_ / "template", dir, fs::copy_options::recursive);
        return dir;
    }

    Bytes Image(const fs::path& dir, size_t k) {
        std::ifstream in(dir / "tvnbench" / ("adapter" + std::to_string(k) + ".bin"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The run to its end, which must end with status: the flash it leaves and how
    // long it took.
    Bytes Reference(size_t kind, const std::vector<std::string>& argv, const std::string& input, int status,
                    Clock::duration& took) {
        const fs::path dir = Fresh("reference");
        const auto begin = Clock::now();
        const int wstatus = RunAndSignal(dir, argv, input, std::chrono::seconds(60), SIGKILL);
        took = Clock::now() - begin;
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == status) << wstatus;
        return Image(dir, kind);
    }

    // One run stopped by SIGNAL after DELAY, and what it left.
    void Trial(size_t kind, const std::vector<std::string>& argv, const std::string& input,
               const std::vector<Bytes>& states, Clock::duration delay, int signal) {
        const fs::path dir = Fresh("trial");
        const int wstatus = RunAndSignal(dir, argv, input, delay, signal);
        const bool ended = (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) ||
                           (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == signal);
        ASSERT_TRUE(ended) << "wait status " << wstatus;
        std::ifstream in(dir / "tvnbench" / "bench.json", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const benchdir::ParsedBench parsed = benchdir::ParseBenchJson(text);
        ASSERT_TRUE(parsed.bench) << parsed.error;
        for (size_t k = 0; k < 2; ++k) {
            const Bytes flash = Image(dir, k);
            ASSERT_EQ(flash.size(), FLASH) << "adapter " << k;
            if (k == kind)
                ASSERT_TRUE(PassedThrough(states, flash)) << "adapter " << k << " after " << delay.count() << " ns";
            else
                ASSERT_TRUE(flash == Pattern(uint8_t(k * 0x55))) << "adapter " << k << " changed";
        }
    }
};

TEST_F(KillTest, EveryBenchStaysReadableWithEachFlashInAStateTheRunPassedThrough) {
    const char* env = std::getenv("TVN_KILL_TRIALS");
    const int trials = env && *env ? std::atoi(env) : 2;
    MakeTemplate(root_ / "template");
    ASSERT_FALSE(HasFatalFailure());
    std::mt19937 random(12345);
    for (const Program& program : Programs())
        for (size_t kind = 0; kind < 2; ++kind) {
            std::ofstream out(root_ / "template" / "fw.bin", std::ios::binary);
            const Bytes image = MakeSampleImage(0x1E5A, kind ? 0x4120 : 0x4100, program.imageBytes);
            out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
            out.close();
            for (const Operation& op : OPERATIONS) {
                SCOPED_TRACE(program.argv.back() + " /" + op.name + " on adapter " + std::to_string(kind));
                std::vector<std::string> argv = program.argv;
                argv.insert(argv.end(), {"/c", std::to_string(kind)});
                argv.insert(argv.end(), op.words.begin(), op.words.end());
                Clock::duration took{};
                std::vector<Bytes> states = {Pattern(uint8_t(kind * 0x55))};
                // /m writes the default block first: what it leaves when the serial number never
                // comes, a job not done.
                if (std::string(op.name) == "m") states.push_back(Reference(kind, argv, "", 2, took));
                states.push_back(Reference(kind, argv, op.input, 0, took));
                std::uniform_int_distribution<long> delay(0, long(took.count() * 5 / 4));
                for (int signal : {SIGKILL, SIGTERM, SIGSEGV})
                    for (int t = 0; t < trials; ++t) {
                        Trial(kind, argv, op.input, states, Clock::duration(delay(random)), signal);
                        ASSERT_FALSE(HasFatalFailure()) << "signal " << signal << ", trial " << t;
                    }
            }
        }
}

TEST(BetweenTest, AcceptsTheMomentsOfAnEraseAndProgramOnly) {
    const Bytes a = Pattern(1), b(FLASH, 0x00);
    Bytes s = a;
    std::fill(s.begin(), s.begin() + 100, 0xFF);  // erasing sector 0
    EXPECT_TRUE(Between(a, b, s));
    std::fill(s.begin(), s.begin() + SECTOR, 0xFF);
    std::fill(s.begin(), s.begin() + 40, 0x00);  // programming sector 0
    EXPECT_TRUE(Between(a, b, s));
    s[SECTOR + 5] = 0xFF;  // a byte of the next sector erased too early
    EXPECT_FALSE(Between(a, b, s));
    s = a;
    s[7] = 0x00;  // a byte programmed without its erase
    EXPECT_FALSE(Between(a, b, s));
    EXPECT_FALSE(Between(a, b, Bytes(FLASH, 0x12)));
}

}  // namespace

namespace {

// A program killed while it made the default bench leaves its directory beside the bench; the next
// program to make one removes it, also when it has the killed one's process number, and keeps
// those of processes that still run.
TEST_F(BenchDirTest, ANewBenchAKilledProgramLeftIsRemovedByTheNext) {
    const auto Leftover = [&](long pid) {
        const fs::path dir = cwd_ / (".tvnbench.new-" + std::to_string(pid));
        fs::create_directories(dir);
        std::ofstream(dir / "adapter0.bin") << "half";
        return dir;
    };
    const fs::path mine = Leftover(getpid()), dead = Leftover(999999999), running = Leftover(1);
    EXPECT_EQ(benchdir::OpenBench(Bench())->machine.adapters.size(), 2u);
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(running));
}

}  // namespace

/*
 * Sets up a directory per station, runs the programs there as child processes under random faults,
 * and turns their output and flash files into run records. PrepareStations must come first, since
 * it writes the shared files and links them into the station directories; RunStations then gives
 * each station a thread, and CheckLogs looks at the log afterwards. Children go through Start and
 * Wait, which carry input, output and limits in a Launch. Threads share the setup, which they only
 * read, and the permission counter of tvnmac; the rest of a station's state is its own.
 */
#include "benchmarks/soak/station.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "config/config_block.h"
#include "config/config_ops.h"
#include "config/sas_address.h"
#include "flash/flash_range.h"

namespace soak {

namespace fs = std::filesystem;

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::None: return "none";
    case Fault::ProgramDead: return "program fault in the block";
    case Fault::ReadFlip: return "verify fault in the block";
    case Fault::EraseDead: return "erase fault in its sector";
    case Fault::LogFull: return "log on a full disk";
    case Fault::MacUnwritable: return "tvnmac unwritable";
    case Fault::Killed: return "killed at a random instant";
    }
    return "?";
}

fs::path SharedFile(const SoakSetup& setup, const char* name) { return setup.work / "shared" / name; }

namespace {

// A file that is missing or cannot be opened gives an empty string, which ReadOutcome takes as
// nothing printed or no flash.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

fs::path StationDir(const SoakSetup& setup, bool dos, int station) {
    return setup.work / ((dos ? "dos" : "host") + std::to_string(station));
}

// One child process: its words, directory, input, and the faults that act on
// the process itself.
struct Launch {
    std::vector<std::string> argv;
    fs::path dir;
    fs::path input, output;
    long fileSizeLimit = -1;  // RLIMIT_FSIZE for the run, -1: none
};

// In the child: async-signal-safe calls only (the parent has threads).
[[noreturn]] void StartChild(const Launch& l, char* const* args) {
    // Both files are opened before chdir, so relative names would be resolved in the parent's
    // directory. Standard output and error share one file, and 127 reports a child that could not
    // be set up.
    const int in = open(l.input.c_str(), O_RDONLY);
    const int out = open(l.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(l.dir.c_str()) != 0)
        _exit(127);
    // Root writes read-only files through these capabilities; without them
    // tvnmac made read-only is read-only to the run, as on a station.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    // The bounding set limits what execv grants, so the drop takes effect in the program started
    // below. A user without the right to drop capabilities gets an error here, which is ignored.
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    if (l.fileSizeLimit >= 0) {
        // An ignored signal stays ignored across execv, so the program sees a failed write
        // (EFBIG).
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the run
        // The limit holds for every file the run writes, not just the log.
        const rlimit limit = {rlim_t(l.fileSizeLimit), rlim_t(l.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // execv returns only on failure. _exit then leaves without flushing the stdio buffers copied
    // from the parent, which would otherwise be written twice.
    execv(args[0], args);
    _exit(127);
}

pid_t Start(const Launch& l) {
    // A child killed before it opens its output must not leave the last run's.
    fs::remove(l.output);
    // Built before fork: another thread may hold the allocator's lock at that moment, and a child
    // that allocated could then wait for it forever.
    std::vector<char*> args;
    for (const std::string& a : l.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) StartChild(l, args.data());
    if (pid < 0) throw std::runtime_error("fork failed");
    return pid;
}

// Each pid from Start needs one Wait, or the child stays a zombie. A signal death maps to 128 plus
// its number, so SIGKILL (9) gives 137.
int Wait(pid_t pid) {
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// tvnmac read-only while at least one run needs it so.
class MacPermissions {
public:
    // The stations' names for tvnmac are hard links to one file, so a mode set through the shared
    // name holds for all of them. A run whose own fault is None can therefore meet a read-only
    // tvnmac too.
    explicit MacPermissions(fs::path file) : file_(std::move(file)) {}
    void Hold() {
        std::lock_guard lock(mutex_);
        if (holders_++ == 0) fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Pairs with one Hold. With two holders the first Release only lowers the count to 1, and the
    // file stays read-only until the second. The mode changes under the lock, so count and mode
    // cannot disagree.
    void Release() {
        std::lock_guard lock(mutex_);
        if (--holders_ == 0)
            fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::others_read);
    }

private:
    fs::path file_;
    std::mutex mutex_;
    int holders_ = 0;
};

class Station {
public:
    // setup and mac are kept as references and must outlive the station. The generator's seed
    // differs per station: with seed 1, host station 0 gets 1000003 and DOS station 1 gets
    // 1000504.
    Station(const SoakSetup& setup, bool dos, int number, int runs, MacPermissions& mac)
        : setup_(setup), dos_(dos), number_(number), runs_(runs), mac_(mac), dir_(StationDir(setup, dos, number)),
          random_(setup.seed * 1000003u + (dos ? 500u : 0u) + unsigned(number)) {}

    std::vector<RunRecord> RunAll() {
        std::vector<RunRecord> records;
        for (int i = 0; i < runs_; ++i) records.push_back(RunOne(i));
        return records;
    }

private:
    // Output goes to tool.out, so setting or clearing a fault leaves the run.out that ReadOutcome
    // parses untouched.
    int Tool(const std::vector<std::string>& words) {
        Launch l;
        l.argv = {(setup_.build / "tvnbench").string()};
        l.argv.insert(l.argv.end(), words.begin(), words.end());
        l.dir = dir_;
        l.input = "/dev/null";
        l.output = dir_ / "tool.out";
        return Wait(Start(l));
    }

    Fault PickFault() {
        std::uniform_real_distribution<double> chance(0, 1);
        if (chance(random_) >= setup_.faultRate) return Fault::None;
        // Draws 0 to 5 and adds 1, giving ProgramDead to Killed with equal chance; at a rate of
        // 0.2 each meets about one run in 30. This needs None to stay first in the enum and
        // FAULT_KINDS to match its length.
        return Fault(1 + std::uniform_int_distribution<int>(0, FAULT_KINDS - 2)(random_));
    }

    RunRecord RunOne(int index) {
        RunRecord r;
        r.dos = dos_;
        r.station = number_;
        r.adapter = index % 2;  // both controller kinds: I/O and memory
        char serial[32];
        // One letter, one hex digit and 14 decimal digits make the 16 characters; host station 3,
        // run 42 types H300000000000042. Station numbers end at 14, so the digit stays single and
        // no two runs share a serial number.
        std::snprintf(serial, sizeof serial, "%c%X%014d", dos_ ? 'D' : 'H', number_, index);
        r.serial = serial;
        r.fault = PickFault();

        const std::string adapter = std::to_string(r.adapter);
        char at[16];
        switch (r.fault) {
        case Fault::ProgramDead:
            // The dead byte moves through 64 bytes from the first SAS address slot as the index
            // grows: run 70 hits offset 6. Since the adapter is the index modulo 2, adapter 0 gets
            // the even offsets and adapter 1 the odd ones.
            std::snprintf(at, sizeof at, "%X", CONFIG_OFFSET + SAS_ADDR_OFFSET + unsigned(index % 64));
            Tool({"fault", adapter, "program-dead-at", at});
            break;
        case Fault::ReadFlip:
            std::snprintf(at, sizeof at, "%X", CONFIG_OFFSET + SERIAL_NUM_OFFSET + unsigned(index % 16));
            Tool({"fault", adapter, "read-flip-at", at});
            break;
        case Fault::EraseDead: Tool({"fault", adapter, "erase-dead-sector", "3"}); break;
        case Fault::MacUnwritable: mac_.Hold(); break;
        // LogFull and Killed need nothing beforehand: one is a limit set at launch, the other a
        // signal sent later.
        default: break;
        }

        WriteAll(dir_ / "input", r.serial + "\ny\n");
        Launch l;
        if (dos_)
            l.argv = {(setup_.build / "tvnpc").string(), (setup_.build / "TVNPROG.COM").string()};
        else
            l.argv = {(setup_.build / "tvnprog").string()};
        for (const char* w : {"/c", adapter.c_str(), "/m"}) l.argv.push_back(w);
        l.dir = dir_;
        l.input = dir_ / "input";
        l.output = dir_ / "run.out";
        // Measured just before launch. If other stations lengthen the log meanwhile, its end lies
        // past the limit and an append still fails.
        if (r.fault == Fault::LogFull) l.fileSizeLimit = long(fs::file_size(SharedFile(setup_, "tvnlog.log")));

        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = Start(l);
        if (r.fault == Fault::Killed) {
            // Anywhere within a run's usual length.
            const double delay = std::uniform_real_distribution<double>(0, averageSeconds_)(random_);
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            static const int SIGNALS[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP};
            // The child has not been waited for yet, so its pid cannot have been reused even if it
            // has already ended. In that case the signal does nothing and the record holds the
            // run's own exit status.
            kill(pid, SIGNALS[std::uniform_int_distribution<int>(0, 3)(random_)]);
        }
        r.status = Wait(pid);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A moving average: from 0.05 s, a run of 0.15 s moves it to 0.06 s. Killed runs are left
        // out, as their cut lengths would pull the kill window ever shorter.
        if (r.fault != Fault::Killed) averageSeconds_ = 0.9 * averageSeconds_ + 0.1 * seconds;

        if (r.fault == Fault::MacUnwritable) mac_.Release();
        // The fault was set by a separate process and lives in the station's bench, so without
        // this it would also hit later runs.
        if (r.fault == Fault::ProgramDead || r.fault == Fault::ReadFlip || r.fault == Fault::EraseDead)
            Tool({"fault", adapter, "clear"});
        ReadOutcome(r);
        return r;
    }

    void ReadOutcome(RunRecord& r) {
        const std::string out = ReadAll(dir_ / "run.out");
        static const std::regex PRINTED("MAC Address = ([0-9a-f]{2})-([0-9a-f]{2})-([0-9a-f]{2})-([0-9a-f]{2})-"
                                        "([0-9a-f]{2})-([0-9a-f]{2})\r?\n");
        // OK must fill a whole line; the optional carriage return accepts both DOS and host line
        // ends.
        static const std::regex OK("(^|\n)OK\r?\n");
        std::smatch m;
        uint8_t mac[6] = {};
        if (std::regex_search(out, m, PRINTED)) {
            Address a = 0;
            for (int k = 0; k < 6; ++k) {
                mac[k] = uint8_t(std::stoul(m[k + 1].str(), nullptr, 16));
                // The first byte printed ends up most significant: 12-34-56-10-00-01 becomes
                // 0x123456100001.
                a = a << 8 | mac[k];
            }
            r.printed = a;
        }
        r.ok = std::regex_search(out, OK);
        r.macRefused = out.find("Error: Failed to open tvnmac file.") != std::string::npos;
        const std::string flash = ReadAll(dir_ / "tvnbench" / ("adapter" + std::to_string(r.adapter) + ".bin"));
        // Without a printed address or a complete block there is nothing to compare, and
        // blockHoldsRun keeps its default false.
        if (!r.printed || flash.size() < CONFIG_OFFSET + CONFIG_BLOCK_SIZE) return;
        const char* block = flash.data() + CONFIG_OFFSET;
        uint8_t sas[SAS_ADDRESS_SIZE];
        MakeSasAddress(sas, mac);
        bool holds = std::string(block + SERIAL_NUM_OFFSET, SERIAL_NUM_WIDTH) == r.serial;
        // One differing slot is enough to make the result false.
        for (unsigned k = 0; k < SAS_ADDR_SLOTS; ++k)
            holds &= std::equal(sas, sas + SAS_ADDR_WIDTH, reinterpret_cast<const uint8_t*>(block) + SAS_ADDR_OFFSET +
                                                              SAS_ADDR_WIDTH * k);
        r.blockHoldsRun = holds;
    }

    const SoakSetup& setup_;
    bool dos_;
    int number_;
    int runs_;
    MacPermissions& mac_;
    fs::path dir_;
    std::mt19937 random_;
    // A first guess in seconds, used for the kill window until completed runs correct it.
    double averageSeconds_ = 0.05;
};

}  // namespace

std::size_t PrepareStations(const SoakSetup& setup) {
    fs::create_directories(setup.work / "shared");
    std::string mac(14, '\0');
    // Takes the address from the top byte down: k = 0 shifts by 40 and gives 12, k = 3 shifts by
    // 16 and gives 10. Byte 6 stays zero, and the second 7 bytes are filled from limit.
    for (int k = 0; k < 6; ++k) mac[size_t(k)] = char(FIRST_LAST_ADDRESS >> (40 - 8 * k));
    const std::string limit = {0x12, 0x34, 0x56, char(0xFF), char(0xFF), char(0xFE), 0x00};
    mac.replace(7, 7, limit);
    WriteAll(SharedFile(setup, "tvnmac"), mac);
    // Records as /m writes them, of boards programmed before the soak: each its
    // own serial number and address (below the soak's range), and the check
    // value of its date and time (2010-01-01, a Friday, 08:00:00.00).
    std::string log;
    // Each record is 64 bytes, so 5120 of them reach the 327680 bytes exactly. The last n, 5119
    // (0x13FF), gives 12-34-56-00-13-FF, still below the first address of the soak.
    for (unsigned n = 0; log.size() < EARLIER_LOG_BYTES; ++n) {
        char line[96];
        // The sum is 2025 + 0xF800 = 0xFFE9, printed as ffe9.
        const unsigned check = (2010 + 1 + 1 + 5 + 8 + 0xF800) & 0xFFFF;
        std::snprintf(line, sizeof line, "2010010105080000000_EARLIER%09u (12-34-56-%02X-%02X-%02X)_%x\r\r\n", n,
                      (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF, check);
        log += line;
    }
    WriteAll(SharedFile(setup, "tvnlog.log"), log);
    for (bool dos : {false, true}) {
        for (int s = 0; s < (dos ? setup.dosStations : setup.hostStations); ++s) {
            const fs::path dir = StationDir(setup, dos, s);
            fs::create_directories(dir);
            for (const char* name : {"tvnmac", "tvnlog.log"}) {
                // create_hard_link fails on an existing name, so an old one is removed first.
                // Links need a single file system, which holds as everything lies under work.
                fs::remove(dir / name);
                fs::create_hard_link(SharedFile(setup, name), dir / name);
            }
            Launch l;
            l.argv = {(setup.build / "tvnbench").string(), "init"};
            l.dir = dir;
            l.input = "/dev/null";
            l.output = dir / "tool.out";
            if (Wait(Start(l)) != 0) throw std::runtime_error("tvnbench init failed in " + dir.string());
        }
    }
    return log.size();
}

LogCheck CheckLogs(const SoakSetup& setup) {
    Launch l;
    l.argv = {(setup.build / "tvnline").string(), "log", "check", SharedFile(setup, "tvnlog.log").string()};
    // Station names follow the shared one, hosts first; each should lead to the same log.
    for (bool dos : {false, true})
        for (int s = 0; s < (dos ? setup.dosStations : setup.hostStations); ++s)
            l.argv.push_back((StationDir(setup, dos, s) / "tvnlog.log").string());
    l.dir = setup.work;
    l.input = "/dev/null";
    l.output = setup.work / "tvnline.out";
    LogCheck check;
    check.status = Wait(Start(l));
    std::ifstream in(l.output, std::ios::binary);
    check.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return check;
}

std::vector<RunRecord> RunStations(const SoakSetup& setup) {
    MacPermissions mac(SharedFile(setup, "tvnmac"));
    std::vector<std::vector<RunRecord>> results;
    std::vector<std::thread> threads;
    const int stations = setup.hostStations + setup.dosStations;
    // Sized before any thread starts, so the vector never moves while threads write, and each
    // thread fills only its own element without a lock.
    results.resize(size_t(stations));
    for (int i = 0; i < stations; ++i) {
        const bool dos = i >= setup.hostStations;
        const int number = dos ? i - setup.hostStations : i;
        const int total = dos ? setup.dosRuns : setup.hostRuns;
        const int count = dos ? setup.dosStations : setup.hostStations;
        // The remainder goes to the lowest numbers: 10 runs on 4 stations become 3, 3, 2 and 2.
        const int runs = total / count + (number < total % count ? 1 : 0);
        threads.emplace_back([&, i, dos, number, runs] { results[size_t(i)] = Station(setup, dos, number, runs, mac).RunAll(); });
    }
    // The threads refer to mac, results and setup, so all must end before this function returns.
    for (std::thread& t : threads) t.join();
    std::vector<RunRecord> all;
    // Records end up grouped by station, hosts first, and in run order within each, not in order
    // of time across stations.
    for (auto& r : results) all.insert(all.end(), r.begin(), r.end());
    return all;
}

}  // namespace soak

// The bench directory: creating, locking and opening it, mapping the flash
// images, and keeping bench.json up to date.
#include "tools/benchdir/bench_dir.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "sim/pc.h"
#include "tools/benchdir/bench_json.h"
#include "tools/benchdir/json_fields.h"

namespace benchdir {

namespace {

namespace fs = std::filesystem;

// Linear 0 holds the first interrupt vectors; above 1 MiB the memory is clear. The two differ, so
// the A20 test sees the wrap while the line is off.
constexpr uint8_t DEFAULT_AT_0[A20_TEST_BYTES] = {0x53, 0xFF, 0x00, 0xF0, 0xC3, 0xE2, 0x00, 0xF0};

fs::path JsonPath(const fs::path& dir) { return dir / "bench.json"; }

void Replace(const fs::path& file, std::string_view bytes) {
    std::string error;
    if (!ReplaceFile(file, bytes, error)) throw BenchFileError(error);
}

// A fresh bench's files in DIR, which exists: erased images, then bench.json,
// then the images of an earlier bench with more adapters are removed.
void WriteFreshBench(const fs::path& dir, const std::vector<sim::AdapterSpec>& adapters) {
    Bench bench;
    sim::AddStandardPcDevices(bench.machine);
    std::copy(std::begin(DEFAULT_AT_0), std::end(DEFAULT_AT_0), bench.machine.ram.begin());
    for (const auto& adapterSpec : adapters) sim::AddAdapter(bench.machine, adapterSpec);
    const std::string erased(sim::FLASH_BYTES, char(0xFF));
    for (size_t i = 0; i < adapters.size(); ++i) Replace(ImagePath(dir, i), erased);
    Replace(JsonPath(dir), BenchJsonText(bench));
    for (size_t i = adapters.size(); fs::exists(fs::symlink_status(ImagePath(dir, i))); ++i)
        fs::remove(ImagePath(dir, i));
}

// The name, without the process number, of the directory beside DIR in
// which a process makes a new bench.
std::string NewBenchPrefix(const fs::path& dir) {
    std::string prefix = ".";  // appended piece by piece: g++ 12 warns about "." + name falsely (-Wrestrict)
    prefix += dir.filename().string();
    prefix += ".new-";
    return prefix;
}

// Removes what killed programs left of new benches beside DIR: the
// directories of processes that no longer run, and one of this process's
// number, which can only be a dead one's.
void RemoveAbandonedNewBenches(const fs::path& dir) {
    const std::string prefix = NewBenchPrefix(dir);
    std::error_code ec;
    const fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string number = name.substr(prefix.size());
        if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(number));
        if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH)) fs::remove_all(entry.path(), ec);
    }
}

// When DIR is absent, makes a bench with ADAPTERS there: in a directory of its
// own beside DIR, renamed to DIR when complete, so that a bench directory is
// never half made. False when DIR exists, also when another program made it first.
bool CreateBenchIfAbsent(const fs::path& dir, const std::vector<sim::AdapterSpec>& adapters) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) == 0) return false;
    if (errno != ENOENT) BadBenchFile(dir, std::string("cannot be opened (") + std::strerror(errno) + ")");
    RemoveAbandonedNewBenches(dir);
    const fs::path temp = dir.parent_path() / (NewBenchPrefix(dir) + std::to_string(getpid()));
    if (mkdir(temp.c_str(), 0755) != 0)
        BadBenchFile(dir, std::string("cannot be created (") + std::strerror(errno) + ")");
    try {
        WriteFreshBench(temp, adapters);
    } catch (...) {
        fs::remove_all(temp);
        throw;
    }
    if (rename(temp.c_str(), dir.c_str()) == 0) return true;
    const int error = errno;
    fs::remove_all(temp);
    if (error == EEXIST || error == ENOTEMPTY) return false;
    BadBenchFile(dir, std::string("cannot be created (") + std::strerror(error) + ")");
}

void MapImage(const fs::path& file, sim::FlashStorage& storage, FlashImages images) {
    const bool live = images == FlashImages::Live;
    const int fd = OpenRegularFile(file, sim::FLASH_BYTES, live, "the flash image of an adapter in bench.json");
    const bool mapped = storage.mapFile(fd, live);
    const int error = errno;
    close(fd);
    if (!mapped) BadBenchFile(file, std::string("cannot be mapped (") + std::strerror(error) + ")");
}

// What bench.json keeps that a run can change.
struct LastingState {
    sim::A20Gate a20;
    std::vector<uint8_t> status;
    size_t protocolFaults;  // counted up to one more than are kept
};

size_t CountedFaults(const Bench& bench) {
    return std::min(bench.machine.protocolFaults.size(), MAX_KEPT_PROTOCOL_FAULTS + 1);
}

LastingState LastingStateOf(const Bench& bench) {
    LastingState state{bench.machine.a20, {}, CountedFaults(bench)};
    for (const sim::Adapter* a : bench.machine.adapters) state.status.push_back(a->flash.status & LASTING_STATUS_BITS);
    return state;
}

bool Unchanged(const LastingState& saved, const Bench& bench) {
    const sim::A20Gate& a20 = bench.machine.a20;
    if (saved.a20.controllerEffective != a20.controllerEffective || saved.a20.controllerOutput != a20.controllerOutput ||
        saved.a20.portA != a20.portA || saved.protocolFaults != CountedFaults(bench))
        return false;
    for (size_t i = 0; i < saved.status.size(); ++i)
        if (saved.status[i] != (bench.machine.adapters[i]->flash.status & LASTING_STATUS_BITS)) return false;
    return true;
}

}  // namespace

void ExitBadBench(const std::string& line) {
    std::fprintf(stderr, "tvnbench: %s\n", line.c_str());
    std::exit(BAD_BENCH_STATUS);
}

fs::path ImagePath(const fs::path& dir, size_t index) { return dir / ("adapter" + std::to_string(index) + ".bin"); }

std::vector<sim::AdapterSpec> DefaultAdapters() {
    return {
        // I/O space, ports 0xE000-0xE0FF
        {.kind = sim::ControllerKind::Io, .vendorId = 0x1E5A, .deviceId = 0x4100, .chip = sim::ChipType::AT25F2048,
         .bus = 0x01, .devFunc = 0x00, .bar = 0x0000E001},
        // memory space above 1 MiB, bit 20 set
        {.kind = sim::ControllerKind::Mmio, .vendorId = 0x1E5A, .deviceId = 0x4120, .chip = sim::ChipType::PM25LD020C,
         .bus = 0x02, .devFunc = 0x00, .bar = 0xFE900000},
    };
}

std::unique_ptr<Bench> OpenBench(const fs::path& dir, FlashImages images) {
    try {
        if (CreateBenchIfAbsent(dir, DefaultAdapters()))
            std::fprintf(stderr, "tvnbench: no bench in %s, creating the default bench\n", dir.c_str());
        BenchLock lock(dir);
        const fs::path file = JsonPath(dir);
        ParsedBench parsed = ParseBenchJson(ReadRegularFile(file, MAX_BENCH_JSON_BYTES), file);
        if (!parsed.bench) throw BenchFileError(parsed.error);
        parsed.bench->dir = dir;
        parsed.bench->lock = std::move(lock);
        const auto& adapters = parsed.bench->machine.adapters;
        for (size_t i = 0; i < adapters.size(); ++i) MapImage(ImagePath(dir, i), adapters[i]->flash.contents, images);
        return std::move(parsed.bench);
    } catch (const BenchFileError& e) {
        ExitBadBench(e.what());
    } catch (const std::exception& e) {
        ExitBadBench(dir.string() + ": " + e.what());
    }
}

bool SaveBench(const Bench& bench) {
    std::string error;
    try {
        if (ReplaceFile(JsonPath(bench.dir), BenchJsonText(bench), error)) return true;
    } catch (const std::exception& e) {
        error = JsonPath(bench.dir).string() + ": " + e.what();
    }
    std::fprintf(stderr, "tvnbench: %s\n", error.c_str());
    return false;
}

void KeepBenchCurrent(Bench& bench) {
    bench.machine.afterStateChange = [&bench, saved = LastingStateOf(bench)]() mutable {
        if (Unchanged(saved, bench)) return;
        saved = LastingStateOf(bench);
        // A failure shows in the save at the end of the run.
        std::string error;
        ReplaceFile(JsonPath(bench.dir), BenchJsonText(bench), error);
    };
}

size_t ProtocolFaultCount(const Bench& bench) { return bench.machine.protocolFaults.size() + bench.protocolFaultsNotKept; }

void InitBench(const fs::path& dir, const std::vector<sim::AdapterSpec>& adapters) {
    try {
        if (CreateBenchIfAbsent(dir, adapters)) return;
        BenchLock lock(dir);
        WriteFreshBench(dir, adapters);
    } catch (const BenchFileError& e) {
        ExitBadBench(e.what());
    } catch (const std::exception& e) {
        ExitBadBench(dir.string() + ": " + e.what());
    }
}

}  // namespace benchdir

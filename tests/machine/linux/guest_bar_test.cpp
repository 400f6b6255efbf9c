// The memory kind through a real kernel's BAR mapping: QEMU's ivshmem-plain
// device gives the guest a PCI function whose BAR2 is a host file; a thread of
// this test serves the memory-kind controller's registers from that file with
// the bench's simulated adapter behind them, and in the guest an edited copy
// of the function's config (bind-mounted over it) names a supported adapter.
// tvnprog-linux then lists it, identifies its part, writes an image and reads
// the flash back through mmap of the real resource2, with the bytes and
// statuses of the host tvnprog on a bench with the same adapter.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "sim/mmio_controller.h"
#include "tests/e2e/run_program.h"
#include "tests/machine/linux/linux_guest.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* dir = std::getenv("TVN_BUILD_DIR");
    return dir && *dir ? dir : TVN_GUEST_BUILD_DIR;
}

const uint32_t REGION = 0x100000;  // ivshmem's BAR2: the size of the host file

// Serves the controller's four registers at their offsets in the shared file:
// a command starts when the guest's control write shows the go bit; the
// address and write data the guest stored before it go to the simulated
// controller first, and the read data and the control word without the go bit
// come back once the controller is done.
class RegisterServer {
public:
    RegisterServer(const fs::path& file, const fs::path& benchDir) {
        fd_ = open(file.c_str(), O_RDWR);
        if (fd_ >= 0) map_ = static_cast<volatile uint32_t*>(mmap(nullptr, REGION, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0));
        bench_ = benchdir::OpenBench(benchDir, benchdir::FlashImages::Live);
        bench_->machine.record.enabled = false;
        bench_->machine.a20.portA = true;  // a PC running Linux has its A20 line on
        base_ = bench_->machine.pci.functions.at(0).bar2() & 0xFFFF0000;
        thread_ = std::thread([this] { Serve(); });
    }
    ~RegisterServer() {
        stop_ = true;
        thread_.join();
        benchdir::SaveBench(*bench_);
        if (map_) munmap(const_cast<uint32_t*>(map_), REGION);
        if (fd_ >= 0) close(fd_);
    }
    bool mapped() const { return map_ && map_ != MAP_FAILED; }
    size_t commands() const { return commands_; }
    std::vector<std::string> protocolFaults() const { return bench_->machine.protocolFaults; }

private:
    volatile uint32_t& Register(uint32_t offset) { return map_[offset / 4]; }

    void Serve() {
        using C = sim::MmioController;
        sim::Machine& m = bench_->machine;
        while (!stop_) {
            const uint32_t control = Register(C::CONTROL);
            if (!(control & C::CTRL_GO)) {
                __builtin_ia32_pause();
                continue;
            }
            m.memoryWrite(base_ + C::ADDRESS, 4, Register(C::ADDRESS));
            m.memoryWrite(base_ + C::WRITE_DATA, 4, Register(C::WRITE_DATA));
            m.memoryWrite(base_ + C::CONTROL, 4, control);
            uint32_t now = control;
            while ((now = m.memoryRead(base_ + C::CONTROL, 4)) & C::CTRL_GO) {
            }
            Register(C::READ_DATA) = m.memoryRead(base_ + C::READ_DATA, 4);
            Register(C::CONTROL) = now;
            ++commands_;
        }
    }

    int fd_ = -1;
    volatile uint32_t* map_ = nullptr;
    std::unique_ptr<benchdir::Bench> bench_;
    uint32_t base_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> commands_{0};
    std::thread thread_;
};

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds ivshmem (1AF4:1110), prints its name and BAR2 region, and puts a copy
// of its config naming the memory-kind adapter 1E5A:4120 over the real one.
const char* const DISGUISE =
    "for d in /sys/bus/pci/devices/*; do\n"
    "  [ \"$(cat $d/vendor)\" = 0x1af4 ] && [ \"$(cat $d/device)\" = 0x1110 ] || continue\n"
    "  cat $d/config > /tmp/config\n"
    "  printf '\\132\\036\\040\\101' | dd of=/tmp/config bs=1 conv=notrunc 2>/dev/null\n"
    "  mount --bind /tmp/config $d/config\n"
    "  echo ${d##*/}; sed -n 3p $d/resource\n"
    "done";

TEST(LinuxGuestBar, MemoryKindThroughAnMmapOfARealResource) {
    const fs::path work = fs::temp_directory_path() / ("tvn-linux-bar-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "served");
    const fs::path shared = work / "bar2.bin";
    std::ofstream{shared};
    fs::resize_file(shared, REGION);
    const std::string adapter = "memory:1E5A:4120:PM25LD020C:01:00:FE900000";
    ASSERT_EQ(RunProgram({(BuildDir() / "tvnbench").string(), "init", "--adapter", adapter}, work / "served", "").status, 0);

    const std::vector<uint8_t> image = MakeSampleImage(0x1E5A, 0x4120, 0x10000);
    const std::vector<std::vector<std::string>> runs = {
        {"/l"}, {"/c", "0", "/t"}, {"/c", "0", "/w", "fw.bin"}, {"/c", "0", "/r", "back.bin"}};
    std::vector<GuestCommand> commands = {{DISGUISE, {}}};
    for (const auto& words : runs) {
        std::string shell = "\"$P\"";
        for (const std::string& w : words) shell += " " + ShellWord(w);
        commands.push_back({shell, {}});
    }
    commands[3].files.push_back({"fw.bin", image});

    GuestBoot boot;
    size_t served = 0;
    std::vector<std::string> faults;
    {
        RegisterServer server(shared, work / "served/tvnbench");
        ASSERT_TRUE(server.mapped());
        boot = BootLinuxGuest("pc", {"ivshmem-plain,memdev=bar2,addr=6"}, commands, BuildDir() / "tvnprog-linux", work,
                              {"-object", "memory-backend-file,id=bar2,share=on,mem-path=" + shared.string() +
                                              ",size=1M"});
        served = server.commands();
        faults = server.protocolFaults();
    }
    if (!boot.missing.empty()) GTEST_SKIP() << "not found: " << boot.missing;
    ASSERT_EQ(boot.error, "") << "kept in " << work;
    ASSERT_TRUE(boot.results[0].ran);
    // "0000:00:06.0\n0x00000000fe800000 0x00000000fe8fffff 0x000000000014220c\n"
    const std::string& found = boot.results[0].out;
    ASSERT_GE(found.size(), 32u) << found;
    const unsigned bus = unsigned(std::stoul(found.substr(5, 2), nullptr, 16));
    const unsigned devFunc = unsigned(std::stoul(found.substr(8, 2), nullptr, 16)) << 3 | unsigned(found[11] - '0');
    const uint64_t bar = std::stoull(found.substr(13, 18), nullptr, 16);
    ASSERT_LT(bar, 0x100000000ull) << "BAR2 above 4 GiB, out of the program's reach: " << found;
    EXPECT_GT(served, 0u) << "no controller command reached the served registers";
    EXPECT_EQ(faults, std::vector<std::string>{});

    // The host tvnprog on a bench with the adapter where the guest has it.
    fs::create_directories(work / "host");
    char location[64];
    std::snprintf(location, sizeof location, "memory:1E5A:4120:PM25LD020C:%02X:%02X:%08llX", bus, devFunc,
                  (unsigned long long)bar);
    ASSERT_EQ(RunProgram({(BuildDir() / "tvnbench").string(), "init", "--adapter", location}, work / "host", "").status, 0);
    { std::ofstream(work / "host/fw.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size())); }
    bool allPassed = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        std::vector<std::string> argv = {(BuildDir() / "tvnprog").string()};
        argv.insert(argv.end(), runs[i].begin(), runs[i].end());
        const ProgramRun host = RunProgram(argv, work / "host", "");
        const GuestResult& guest = boot.results[i + 1];
        SCOPED_TRACE(testing::PrintToString(runs[i]));
        EXPECT_TRUE(guest.ran);
        EXPECT_EQ(guest.out, host.out);
        EXPECT_EQ(guest.status, host.status);
        allPassed = allPassed && guest.ran && guest.out == host.out && guest.status == host.status;
    }
    const std::vector<uint8_t> flash = ReadBytes(work / "served/tvnbench/adapter0.bin");
    ASSERT_GE(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the served flash does not hold the image";
    if (allPassed && !HasFailure()) fs::remove_all(work);
}

}  // namespace

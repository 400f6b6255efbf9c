// build/bootdisk DISK [--memory-adapter BAR] [--stdin FILE] [-- WORDS...]: a
// disk on which tools/bootpc runs TVNPROG.COM once with WORDS as its command
// line and FILE as its standard input, optionally with a memory-kind adapter
// 1E5A/4120 at bus 02, device/function 00 whose registers are plain RAM at the
// base address register's upper word.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/bootdisk/boot_disk.h"

namespace fs = std::filesystem;

namespace {

// The build directory: where this program, bootpc.bin and TVNPROG.COM lie.
fs::path ProgramDir() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a disk that bootpc boots to run TVNPROG.COM once"};
    std::string disk;
    std::string bar;
    std::vector<std::string> words;
    std::string stdinFile;
    fs::path loader = ProgramDir() / "bootpc.bin";
    fs::path program = ProgramDir() / "TVNPROG.COM";
    app.add_option("disk", disk, "the disk image to write")->required();
    app.add_option("--memory-adapter", bar, "base address register of the loader's memory-kind adapter (hex)");
    app.add_option("--stdin", stdinFile, "the program's standard input (at most 256 bytes)")->check(CLI::ExistingFile);
    app.add_option("--loader", loader, "the loader")->capture_default_str();
    app.add_option("--program", program, "the program")->capture_default_str();
    app.add_option("words", words, "the program's command line, after --");
    CLI11_PARSE(app, argc, argv);

    DiskRun run{words, std::nullopt, ""};
    if (!stdinFile.empty()) {
        std::ifstream in(stdinFile, std::ios::binary);
        run.stdinText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!bar.empty()) {
        size_t used = 0;
        unsigned long value = 0;
        try {
            value = std::stoul(bar, &used, 16);
        } catch (const std::exception&) {
        }
        if (used != bar.size() || value > 0xFFFFFFFFul) {
            std::fprintf(stderr, "bootdisk: --memory-adapter: \"%s\" is not a 32-bit hexadecimal number\n", bar.c_str());
            return 1;
        }
        run.adapter = BootAdapter{0x1E5A, 0x4120, 0x02, 0x00, 0, uint32_t(value)};
    }
    try {
        WriteBootDisk(disk, loader, program, {run});
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "bootdisk: %s\n", error.what());
        return 1;
    }
    return 0;
}

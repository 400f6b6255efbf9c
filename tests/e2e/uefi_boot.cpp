#include "tests/e2e/uefi_boot.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/run_program.h"

namespace fs = std::filesystem;

namespace {

const char* const OVMF_FILES[] = {"/usr/share/OVMF/OVMF_CODE.fd", "/usr/share/ovmf/OVMF.fd", "/usr/share/qemu/OVMF.fd"};
const unsigned BOOT_TIMEOUT_SECONDS = 240;
const uintmax_t DISK_BYTES = 64u << 20;  // FAT32 needs more than 32 MiB

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
    return "";
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell splits words at blanks and gives quotes, '^', '%', '#' and the
// redirection characters meanings of their own, and a word beginning with
// "-?" asks it for the command's help: such words are not passed.
bool PlainWord(const std::string& word) {
    if (word.empty() || word.starts_with("-?")) return false;
    for (char c : word)
        if (c <= ' ' || c > '~' || std::string("\"^%#<>|").find(c) != std::string::npos) return false;
    return true;
}

std::string CaseFolder(size_t index) {
    char name[16];
    std::snprintf(name, sizeof name, "C%03zu", index);
    return name;
}

// Writes the disk's files into STAGE; returns an error, or "".
std::string Stage(const std::vector<const E2eCase*>& cases, const fs::path& program, const fs::path& stage) {
    fs::create_directories(stage);
    fs::copy_file(program, stage / "TVNPROG.EFI");
    std::string script = "@echo -off\r\nfs0:\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const E2eCase& c = *cases[i];
        if (!c.input.empty()) return "case \"" + c.name + "\": standard input is not passed to the UEFI program";
        const fs::path folder = stage / CaseFolder(i);
        fs::create_directories(folder);
        for (const SetupStep& step : c.setup) {
            // The bench describes the simulated PC; under QEMU the machine is QEMU's own.
            if (!step.tvnbenchArgs.empty() || step.file.starts_with("tvnbench/")) continue;
            const fs::path file = folder / step.file;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(step.content.data()), std::streamsize(step.content.size()));
        }
        std::string line = "\\TVNPROG.EFI";
        for (const std::string& word : c.words) {
            if (!PlainWord(word)) return "case \"" + c.name + "\": the word \"" + word + "\" cannot pass the shell";
            line += " " + word;
        }
        script += "cd \\" + CaseFolder(i) + "\r\n" + line + " >a out.txt\r\necho %lasterror% >a st.txt\r\n";
    }
    script += "reset -s\r\n";
    std::ofstream(stage / "startup.nsh", std::ios::binary) << script;
    return "";
}

std::string Run(const std::vector<std::string>& argv, const fs::path& dir, unsigned timeout = 60) {
    const ProgramRun run = RunProgram(argv, dir, "", timeout);
    if (run.status == 0) return "";
    return argv[0] + " ended with status " + std::to_string(run.status) + ": " + run.err + run.out;
}

}  // namespace

UefiBoot BootUefiCases(const std::vector<const E2eCase*>& cases, const fs::path& buildDir, const fs::path& work) {
    UefiBoot boot;
    const fs::path program = buildDir / "TVNPROG.EFI";
    const std::string qemu = FindInPath("qemu-system-x86_64"), mformat = FindInPath("mformat"),
                      mcopy = FindInPath("mcopy");
    std::string ovmf;
    for (const char* candidate : OVMF_FILES)
        if (ovmf.empty() && fs::exists(candidate)) ovmf = candidate;
    if (!fs::exists(program)) boot.missing = program.string();
    if (qemu.empty()) boot.missing = "qemu-system-x86_64 (Debian package qemu-system-x86)";
    if (ovmf.empty()) boot.missing = "OVMF_CODE.fd (Debian package ovmf)";
    if (mformat.empty() || mcopy.empty()) boot.missing = "mformat and mcopy (Debian package mtools)";
    if (!boot.missing.empty()) return boot;

    fs::create_directories(work);
    const fs::path disk = work / "disk.img", stage = work / "stage", back = work / "back";
    if ((boot.error = Stage(cases, program, stage)) != "") return boot;
    std::ofstream(disk, std::ios::binary).close();
    fs::resize_file(disk, DISK_BYTES);
    if ((boot.error = Run({mformat, "-i", disk.string(), "-F", "::"}, work)) != "") return boot;
    std::vector<std::string> copyIn = {mcopy, "-s", "-i", disk.string()};
    for (const auto& entry : fs::directory_iterator(stage)) copyIn.push_back(entry.path().string());
    copyIn.push_back("::/");
    if ((boot.error = Run(copyIn, work)) != "") return boot;

    const ProgramRun run = RunProgram({qemu, "-nographic", "-no-reboot", "-m", "256", "-net", "none", "-drive",
                                       "if=pflash,format=raw,readonly=on,file=" + ovmf, "-drive",
                                       "format=raw,file=" + disk.string()},
                                      work, "", BOOT_TIMEOUT_SECONDS);
    std::ofstream(work / "serial.txt", std::ios::binary) << run.out << run.err;
    if (run.status != 0) {
        boot.error = "QEMU ended with status " + std::to_string(run.status) + "; its console is in " +
                     (work / "serial.txt").string();
        return boot;
    }
    fs::create_directories(back);
    if ((boot.error = Run({mcopy, "-s", "-n", "-i", disk.string(), "::/*", back.string()}, work)) != "") return boot;
    for (size_t i = 0; i < cases.size(); ++i) {
        UefiCaseRun result;
        const fs::path folder = back / CaseFolder(i);
        if (fs::exists(folder / "st.txt")) {
            result.ran = true;
            result.out = ReadText(folder / "out.txt");
            result.status = int(std::strtol(ReadText(folder / "st.txt").c_str(), nullptr, 16));
        }
        boot.runs.push_back(result);
    }
    return boot;
}

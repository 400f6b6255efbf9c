#include "tests/e2e/uefi_boot.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/machine/uefi/qemu_ovmf.h"

namespace fs = std::filesystem;

namespace {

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
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || std::string("\"^%#<>|").find(c) != std::string::npos)
            return false;
    return true;
}

// The script as UCS-2 with a byte order mark, which the shell reads like an
// ASCII one, so that words that are not ASCII reach the program as typed.
bool WriteScript(const fs::path& file, const std::string& utf8) {
    iconv_t convert = iconv_open("UTF-16LE", "UTF-8");
    if (convert == iconv_t(-1)) return false;
    std::string wide(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* out = wide.data();
    size_t inLeft = utf8.size(), outLeft = wide.size();
    const bool converted = iconv(convert, &in, &inLeft, &out, &outLeft) != size_t(-1);
    iconv_close(convert);
    if (!converted) return false;
    wide.resize(wide.size() - outLeft);
    std::ofstream(file, std::ios::binary) << "\xFF\xFE" << wide;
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
    return WriteScript(stage / "startup.nsh", script) ? "" : "the words are not UTF-8";
}

}  // namespace

UefiBoot BootUefiCases(const std::vector<const E2eCase*>& cases, const fs::path& buildDir, const fs::path& work) {
    UefiBoot boot;
    const fs::path program = buildDir / "TVNPROG.EFI", stage = work / "stage";
    if (!fs::exists(program)) {
        boot.missing = program.string();
        return boot;
    }
    if ((boot.error = Stage(cases, program, stage)) != "") return boot;
    const QemuBoot qemu = BootQemuWithOvmf(stage, work);
    boot.missing = qemu.missing;
    boot.error = qemu.error;
    if (!boot.missing.empty() || !boot.error.empty()) return boot;
    for (size_t i = 0; i < cases.size(); ++i) {
        UefiCaseRun result;
        const fs::path folder = work / "back" / CaseFolder(i);
        if (fs::exists(folder / "st.txt")) {
            result.ran = true;
            result.out = ReadText(folder / "out.txt");
            result.status = int(std::strtol(ReadText(folder / "st.txt").c_str(), nullptr, 16));
        }
        boot.runs.push_back(result);
    }
    return boot;
}

/*
 * Runs a batch of test cases in one boot of a virtual machine. Staging writes the programs, a
 * folder per case and a single startup script that runs the cases in order, leaving each one's
 * output and status in its folder. After the boot the folders are read back and matched to the
 * cases by index. For simulated machines the bench is translated into driver files beforehand and
 * rebuilt from the driver's report afterwards, so that checks can read it like a bench on the
 * host.
 */
#include "tests/e2e/uefi_boot.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "tests/e2e/case_checks.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/sim_machine_file.h"
#include "tests/machine/uefi/qemu_ovmf.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

// The shell splits words at blanks and gives quotes, '^', '%', '#' and the
// redirection characters meanings of their own, and a word beginning with
// "-?" asks it for the command's help: such words are not passed.
bool PlainWord(const std::string& word) {
    if (word.empty() || word.starts_with("-?")) return false;
    // The cast keeps the bytes of non-ASCII UTF-8 characters, 0x80 and up, from comparing as
    // negative and being refused as control characters.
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
    // Twice the UTF-8 length is enough: one byte becomes two, two or three bytes become two, and
    // four become a surrogate pair of four.
    std::string wide(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* out = wide.data();
    size_t inLeft = utf8.size(), outLeft = wide.size();
    const bool converted = iconv(convert, &in, &inLeft, &out, &outLeft) != size_t(-1);
    iconv_close(convert);
    if (!converted) return false;
    // What iconv left unused is cut off: "é" is two bytes in, gets four reserved, uses two and
    // leaves two.
    wide.resize(wide.size() - outLeft);
    std::ofstream(file, std::ios::binary) << "\xFF\xFE" << wide;
    return true;
}

// The same name is used under stage, prepared and back, which ties a result to its case; index 7
// gives "C007".
std::string CaseFolder(size_t index) {
    char name[16];
    std::snprintf(name, sizeof name, "C%03zu", index);
    return name;
}

// The object's bytes are written as they lie in memory, so the reader must be built with the same
// structure layout.
void WriteStruct(const fs::path& file, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    WriteBytes(file, Bytes(bytes, bytes + size));
}

// The case's files on the host (PREPARED, after its whole setup) into FOLDER
// without the bench, and the bench as the driver's machine.
std::string StageSimulated(const UefiCase& u, const fs::path& buildDir, const fs::path& prepared,
                           const fs::path& folder) {
    fs::create_directories(prepared);
    RunSetup(*u.c, prepared, buildDir);
    // A case whose setup made no bench gets the default one.
    if (!fs::exists(prepared / "tvnbench" / "bench.json") &&
        RunProgram({(buildDir / "tvnbench").string(), "init"}, prepared, "").status != 0)
        return "tvnbench init failed";
    SimMachineFiles files = SimMachineOfBench(prepared / "tvnbench");
    if (!files.unsupported.empty()) return "the driver cannot simulate " + files.unsupported;
    // An explicit machine replaces the one from the bench, with every flash erased. The bench must
    // still convert without error, since that is checked first.
    if (u.machine) {
        files.machine = *u.machine;
        files.flash.assign(u.machine->adapterCount, Bytes(SIM_FLASH_BYTES, 0xFF));
    }
    fs::create_directories(folder / "sim");
    for (const auto& entry : fs::directory_iterator(prepared))
        if (entry.path().filename() != "tvnbench")
            fs::copy(entry.path(), folder / entry.path().filename(), fs::copy_options::recursive);
    WriteStruct(folder / "sim" / "machine.bin", &files.machine, sizeof files.machine);
    for (size_t i = 0; i < files.flash.size(); ++i)
        WriteBytes(folder / "sim" / ("flash" + std::to_string(i) + ".bin"), files.flash[i]);
    if (!u.c->input.empty()) WriteBytes(folder / "sim" / "stdin.txt", Bytes(u.c->input.begin(), u.c->input.end()));
    WriteBytes(folder / "sim" / "bom.txt", {0xFF, 0xFE});  // a UCS-2 file with no text
    return "";
}

// Writes the disk's files into STAGE; returns an error, or "".
std::string Stage(const std::vector<UefiCase>& cases, const fs::path& buildDir, const fs::path& work,
                  UefiMachine machine) {
    const fs::path stage = work / "stage";
    fs::create_directories(stage);
    fs::copy_file(buildDir / "TVNPROG.EFI", stage / "TVNPROG.EFI");
    std::string script = "@echo -off\r\nfs0:\r\n";
    if (machine == UefiMachine::Simulated) {
        fs::copy_file(buildDir / "tests" / "TVNSIM.EFI", stage / "TVNSIM.EFI");
        fs::copy_file(buildDir / "tests" / "TVNSIMCTL.EFI", stage / "TVNSIMCTL.EFI");
        script += "load \\TVNSIM.EFI\r\n";
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const E2eCase& c = *cases[i].c;
        const fs::path folder = stage / CaseFolder(i);
        const std::string& program = cases[i].program;
        // Cases share one copy of a program at the root of the disk; the first case that names it
        // brings it there.
        if (!fs::exists(stage / program)) {
            const fs::path built = fs::exists(buildDir / program) ? buildDir / program : buildDir / "tests" / program;
            if (!fs::exists(built)) return "case \"" + c.name + "\": " + built.string() + " is not built";
            fs::copy_file(built, stage / program);
        }
        std::string line = "\\" + program;
        for (const std::string& word : c.words) {
            if (!PlainWord(word)) return "case \"" + c.name + "\": the word \"" + word + "\" cannot pass the shell";
            line += " " + word;
        }
        script += "cd \\" + CaseFolder(i) + "\r\n";
        if (machine == UefiMachine::Simulated) {
            if (const std::string error = StageSimulated(cases[i], buildDir, work / "prepared" / CaseFolder(i), folder);
                !error.empty())
                return "case \"" + c.name + "\": " + error;
            // An explicit redirection wins over the case's input text. Without either, the program
            // reads from NUL and so doesn't wait at the console.
            const std::string input = !cases[i].inputRedirection.empty() ? cases[i].inputRedirection
                                      : c.input.empty()                    ? "< NUL"
                                                                           : "<a sim\\stdin.txt";
            // The status is echoed directly after the program, because the next command, the
            // closing TVNSIMCTL.EFI, would replace %lasterror% with its own.
            script += "\\TVNSIMCTL.EFI begin\r\n" + line + " " + input +
                      " >a sim\\out.txt\r\necho %lasterror% >a sim\\st.txt\r\n\\TVNSIMCTL.EFI end\r\n";
            continue;
        }
        if (!c.input.empty()) return "case \"" + c.name + "\": standard input is not passed to the bare machine";
        fs::create_directories(folder / "sim");
        for (const SetupStep& step : c.setup) {
            // The bench describes the simulated PC; under QEMU the machine is QEMU's own.
            if (!step.tvnbenchArgs.empty() || step.file.starts_with("tvnbench/")) continue;
            WriteBytes(folder / step.file, step.content);
        }
        script += line + " >a sim\\out.txt\r\necho %lasterror% >a sim\\st.txt\r\n";
    }
    // Shuts the machine down once the last case is done.
    script += "reset -s\r\n";
    return WriteScript(stage / "startup.nsh", script) ? "" : "the words are not UTF-8";
}

// The bench of a simulated case as the run left it: the prepared bench.json
// with the driver's status registers and protocol faults, the flash images.
void RestoreBench(const fs::path& prepared, UefiCaseRun& run) {
    const fs::path bench = run.folder / "tvnbench";
    fs::create_directories(bench);
    std::ifstream in(prepared / "tvnbench" / "bench.json");
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    const Bytes report = ReadBytes(run.folder / "sim" / "report.bin");
    // A report of any other size is not copied, and without the right magic the function returns
    // before writing a bench.json.
    if (report.size() == sizeof run.report) std::memcpy(&run.report, report.data(), sizeof run.report);
    if (json.is_discarded() || run.report.magic != SIM_REPORT_MAGIC) return;
    for (size_t i = 0; i < run.report.adapterCount && i < json["adapters"].size(); ++i) {
        char status[8];
        // Only bits 2, 3, 4 and 7 are kept: 0xFF is written as "0x9C" and 0x03 as "0x00".
        std::snprintf(status, sizeof status, "0x%02X", unsigned(run.report.flashStatus[i] & 0x9C));
        json["adapters"][i]["flashStatus"] = status;
        fs::copy_file(run.folder / "sim" / ("flash" + std::to_string(i) + ".bin"),
                      bench / ("adapter" + std::to_string(i) + ".bin"), fs::copy_options::overwrite_existing);
    }
    json["lastRun"]["protocolFaultCount"] = run.report.protocolFaults;
    json["lastRun"]["protocolFaults"] = nlohmann::json::array();
    // The report carries the text of the first fault only, so a count of 3 still comes with a list
    // of one entry.
    if (run.report.protocolFaults) json["lastRun"]["protocolFaults"].push_back(std::string(run.report.firstFault));
    std::ofstream(bench / "bench.json") << json.dump(2);
}

}  // namespace

UefiBoot BootUefiCases(const std::vector<UefiCase>& cases, const fs::path& buildDir, const fs::path& work,
                       UefiMachine machine) {
    UefiBoot boot;
    for (const fs::path& program : {buildDir / "TVNPROG.EFI", buildDir / "tests" / "TVNSIM.EFI",
                                    buildDir / "tests" / "TVNSIMCTL.EFI"}) {
        // The bare machine needs TVNPROG.EFI alone; the two simulation programs are required just
        // for the simulated one.
        if (!fs::exists(program) && (machine == UefiMachine::Simulated || program.filename() == "TVNPROG.EFI")) {
            boot.missing = program.string();
            return boot;
        }
    }
    if ((boot.error = Stage(cases, buildDir, work, machine)) != "") return boot;
    const QemuBoot qemu = BootQemuWithOvmf(work / "stage", work);
    boot.missing = qemu.missing;
    boot.error = qemu.error;
    if (!boot.missing.empty() || !boot.error.empty()) return boot;
    for (size_t i = 0; i < cases.size(); ++i) {
        UefiCaseRun result;
        result.folder = work / "back" / CaseFolder(i);
        // The script writes st.txt after the program has returned, so a case that hung or was
        // never reached has none and isn't marked as run.
        if (fs::exists(result.folder / "sim" / "st.txt")) {
            result.ran = true;
            result.out = ReadText(result.folder / "sim" / "out.txt");
            // The shell's status is read as hexadecimal, with or without a prefix: "0x10" gives
            // 16.
            result.status = int(std::strtol(ReadText(result.folder / "sim" / "st.txt").c_str(), nullptr, 16));
            if (machine == UefiMachine::Simulated) RestoreBench(work / "prepared" / CaseFolder(i), result);
        }
        // A case that didn't run is stored as well, so runs[i] always belongs to cases[i].
        boot.runs.push_back(result);
    }
    return boot;
}

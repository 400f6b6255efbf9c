// build/tvnbench: makes, shows and changes the virtual bench that the host
// tvnprog runs on (by default ./tvnbench).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "tools/benchdir/adapter_conflicts.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/bench_upgrade.h"
#include "tools/benchdir/bench_values.h"
#include "tools/benchdir/fault_fields.h"
#include "tools/sample_image/sample_image.h"
#include "tools/tvnbench/adapter_arg.h"
#include "tools/tvnbench/bench_settings.h"
#include "tools/tvnbench/describe_bench.h"

namespace {

namespace fs = std::filesystem;

// Ends the process with status 1, while trouble with the bench's own files ends with
// BAD_BENCH_STATUS. std::exit does not destroy the local objects of the calling functions, so
// nothing may depend on their destructors after a call to this.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "tvnbench: %s\n", what.c_str());
    std::exit(1);
}

// The reference points into BENCH and is valid only as long as the bench is. An index that is too
// large ends the program, so callers need no check of their own.
sim::Adapter& AdapterOf(benchdir::Bench& bench, size_t index) {
    if (index >= bench.machine.adapters.size())
        Fail("adapter " + std::to_string(index) + " is not on the bench (it has " +
             std::to_string(bench.machine.adapters.size()) + ")");
    return *bench.machine.adapters[index];
}

// Prints nothing itself when saving fails; it only turns the failure into the exit status.
void Save(const benchdir::Bench& bench) {
    if (!benchdir::SaveBench(bench)) std::exit(benchdir::BAD_BENCH_STATUS);
}

// A regular file of at most LIMIT bytes.
std::string ReadInputFile(const fs::path& file, size_t limit) {
    // Only BenchFileError becomes a message here; another kind of exception passes through to the
    // caller.
    try {
        return benchdir::ReadRegularFile(file, limit);
    } catch (const benchdir::BenchFileError& e) {
        Fail(e.what());
    }
}

// Opening truncates the file, so its former content is lost even when the write then fails.
void WriteWholeFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered, so a full disk may show up only here. The stream
    // is therefore tested after the close and not right after the write.
    out.close();
    if (!out) Fail(file.string() + ": cannot be written");
}

// MAX is inclusive, and callers rely on it when they narrow the result to fewer bits.
uint32_t HexArg(const std::string& text, uint32_t max, const char* what) {
    auto value = benchdir::ParseHex(text);
    if (!value || *value > max) Fail(std::string(what) + " \"" + text + "\" is not a hexadecimal number up to " +
                                     benchdir::FormatHex(max, 1));
    return *value;
}

void Init(const fs::path& dir, const std::vector<std::string>& adapterArgs) {
    if (adapterArgs.empty()) {
        benchdir::InitBench(dir, benchdir::DefaultAdapters());
        return;
    }
    // The count is checked before any text is parsed, so a list that is too long is reported as
    // such even if it also holds a bad entry.
    if (adapterArgs.size() > benchdir::MAX_ADAPTERS)
        Fail("--adapter: more than " + std::to_string(benchdir::MAX_ADAPTERS) + " adapters");
    std::vector<sim::AdapterSpec> adapters;
    for (const std::string& arg : adapterArgs) {
        std::string error;
        // The number of adapters parsed so far is the new one's place: the first text gets 0, the
        // second 1. It must be read before the push_back below.
        auto adapterSpec = ParseAdapterArg(arg, adapters.size(), error);
        if (!adapterSpec) Fail("--adapter: " + error);
        adapters.push_back(*adapterSpec);
    }
    // Conflicts can be judged only once the whole list is known. Nothing has been written up to
    // this point, so a refused list leaves the directory alone.
    if (auto conflict = benchdir::FindAdapterConflict(adapters)) Fail("--adapter: " + *conflict);
    benchdir::InitBench(dir, adapters);
}

// "load": the file's bytes from flash address 0; a shorter file leaves the rest erased.
void Load(const fs::path& dir, size_t index, const fs::path& file) {
    auto bench = benchdir::OpenBench(dir);
    // Called only for its check of the index; without it an image could be written for an adapter
    // that the bench does not have.
    AdapterOf(*bench, index);
    std::string bytes = ReadInputFile(file, sim::FLASH_BYTES);
    // 0xFF is the value of an erased flash byte. A file of 1000 bytes keeps them at addresses 0 to
    // 999, and the rest up to FLASH_BYTES is filled with 0xFF.
    bytes.resize(sim::FLASH_BYTES, char(0xFF));
    // The whole image replaced at once, so it is never half loaded.
    std::string error;
    // Only the image file is replaced. The bench opened above still holds the old contents and is
    // not saved, so it cannot overwrite the new image.
    if (!benchdir::ReplaceFile(benchdir::ImagePath(dir, index), bytes, error)) {
        std::fprintf(stderr, "tvnbench: %s\n", error.c_str());
        std::exit(benchdir::BAD_BENCH_STATUS);
    }
}

void SaveImage(const fs::path& dir, size_t index, const fs::path& file) {
    auto bench = benchdir::OpenBench(dir);
    WriteWholeFile(file, AdapterOf(*bench, index).flash.contents);
}

void Fault(const fs::path& dir, size_t index, const std::string& name, const std::string& value) {
    auto bench = benchdir::OpenBench(dir);
    sim::FlashFaults& faults = AdapterOf(*bench, index).flash.faults;
    // Compared before the table is searched, so "clear" is not looked up as a fault name.
    // Assigning {} resets all faults of this one adapter.
    if (name == "clear") {
        if (!value.empty()) Fail("fault clear takes no value");
        faults = {};
    } else {
        const benchdir::FaultField* field = benchdir::FindFaultField(name);
        if (!field) Fail("no fault named \"" + name + "\" (see tvnbench fault --help)");
        // "off" comes first because it is allowed for both kinds of fault. After it, validBits
        // decides: 0 means a switch that takes no value and is stored as 1, anything else means
        // that a value is required.
        if (value == "off")
            field->set(faults, std::nullopt);
        else if (field->validBits == 0 && !value.empty())
            Fail("fault " + name + " takes no value (or \"off\")");
        else if (field->validBits != 0 && value.empty())
            Fail("fault " + name + " needs a value within " + benchdir::FormatHex(field->validBits, 1));
        else if (field->validBits == 0)
            field->set(faults, 1);
        else {
            const uint32_t v = HexArg(value, 0xFFFFFFFF, name.c_str());
            // Bits outside the mask are refused, not cut off. With validBits 0x0C the value 0x04
            // passes and 0x10 does not.
            if (v & ~field->validBits) Fail("fault " + name + ": a value within " + benchdir::FormatHex(field->validBits, 1));
            field->set(faults, v);
        }
    }
    Save(*bench);
}

void SampleImage(const fs::path& file, const std::string& vendor, const std::string& device, size_t size) {
    std::vector<uint8_t> image;
    try {
        // The limit of 0xFFFF makes both casts to 16 bits lossless. The image is complete before
        // the file is opened, so a size that MakeSampleImage rejects leaves an existing file
        // untouched.
        image = MakeSampleImage(uint16_t(HexArg(vendor, 0xFFFF, "--vendor")),
                                uint16_t(HexArg(device, 0xFFFF, "--device")), size);
    } catch (const std::invalid_argument& e) {
        Fail(std::string("sample-image: ") + e.what());
    }
    WriteWholeFile(file, image);
}

// Built from the same table that the fault command searches, so the help names the faults it
// accepts.
std::string FaultNamesHelp() {
    std::string text = "NAME is clear (all faults) or one of:";
    for (const benchdir::FaultField& field : benchdir::FaultFields()) {
        text += "\n  " + std::string(field.name) + (field.validBits ? " VALUE" : "") + ": " + field.meaning;
    }
    text += "\nVALUE is hexadecimal; \"off\" clears that one fault.";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Makes, shows and changes the virtual bench of the host tvnprog."};
    // Exactly one subcommand must be given. The tests after parsing rely on this: just one of them
    // holds, so their order does not matter.
    app.require_subcommand(1);
    std::string dir = "tvnbench";
    app.add_option("--dir", dir, "the bench directory")->capture_default_str();

    auto* init = app.add_subcommand("init", "write a fresh bench: the default one, or the adapters given");
    std::vector<std::string> adapterArgs;
    init->add_option("--adapter", adapterArgs,
                     "KIND:VENDOR:DEVICE:CHIP[:BUS:DEVFN:BAR], e.g. io:1E5A:4100:AT25F2048 or "
                     "memory:1E5A:4120:PM25LD020C:02:00:FE900000; KIND io or memory, CHIP " +
                         benchdir::ChipNameList() + "; repeat for more adapters");

    auto* show = app.add_subcommand("show", "describe the machine, the last run and every adapter");
    auto* upgrade = app.add_subcommand(
        "upgrade", "fill in the fields an earlier version's bench.json lacks, keeping the rest and the flash images");

    auto* set = app.add_subcommand("set", "change the machine or an adapter's settings");
    BenchSettings settings;
    AddSettingOptions(*set, settings);

    // These two variables are shared by several subcommands. That works because only one
    // subcommand can be given, so only one of them fills the variables.
    size_t adapter = 0;
    std::string file;
    auto* load = app.add_subcommand("load", "put a file into an adapter's flash (a shorter file: the rest erased)");
    load->add_option("ADAPTER", adapter, "adapter number")->required();
    load->add_option("FILE", file, "image file")->required();
    auto* save = app.add_subcommand("save", "write an adapter's whole flash into a file");
    save->add_option("ADAPTER", adapter, "adapter number")->required();
    save->add_option("FILE", file, "image file")->required();

    // faultValue stays empty when VALUE is left out, and Fault takes the empty text to mean that
    // no value was given.
    std::string faultName, faultValue;
    auto* fault = app.add_subcommand("fault", "put a fault into an adapter's flash part, or clear faults");
    fault->footer(FaultNamesHelp());
    fault->add_option("ADAPTER", adapter, "adapter number")->required();
    fault->add_option("NAME", faultName, "fault name, or clear")->required();
    fault->add_option("VALUE", faultValue, "the fault's value, or off");

    std::string vendor = benchdir::FormatHex(SAMPLE_VENDOR_ID, 4), device = benchdir::FormatHex(SAMPLE_DEVICE_ID, 4);
    size_t size = SAMPLE_IMAGE_SIZE;
    auto* sample = app.add_subcommand("sample-image", "write a realistic option-ROM firmware image into a file");
    sample->add_option("FILE", file, "image file")->required();
    sample->add_option("--vendor", vendor, "PCI vendor ID, hexadecimal")->capture_default_str();
    sample->add_option("--device", device, "PCI device ID, hexadecimal")->capture_default_str();
    sample->add_option("--size", size, "bytes of the image")->capture_default_str();

    // On a parse error or a request for help this macro returns from main, so no command below
    // runs with half-read arguments.
    CLI11_PARSE(app, argc, argv);

    if (*init) Init(dir, adapterArgs);
    if (*upgrade) benchdir::UpgradeBench(dir);
    if (*show) std::fputs(DescribeBench(*benchdir::OpenBench(dir)).c_str(), stdout);
    if (*set) {
        auto bench = benchdir::OpenBench(dir);
        std::string error;
        // The settings reach the disk only if all of them were accepted; a bad one ends the
        // program before Save, and the stored bench stays as it was.
        if (!ApplySettings(settings, *bench, error)) Fail(error);
        Save(*bench);
    }
    if (*load) Load(dir, adapter, file);
    if (*save) SaveImage(dir, adapter, file);
    if (*fault) Fault(dir, adapter, faultName, faultValue);
    if (*sample) SampleImage(file, vendor, device, size);
    return 0;
}

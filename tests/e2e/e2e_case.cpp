/*
 * Turns the JSON files of one directory into a CaseTable and collects what is wrong with them as
 * messages, so that one bad case does not hide the others. LoadCaseTable works in two passes: it
 * parses the files and pools their snippets, then reads the cases, because a case may use a
 * snippet from a file that sorts later. The readers below it check the shape of a value before
 * using it and throw on the first mismatch. The location text handed down through them grows at
 * each level, as in "flash.json: cases[3] (name).setup[0].hex".
 */
#include "tests/e2e/e2e_case.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tools/benchdir/bench_values.h"
#include "tools/sample_image/sample_image.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using Snippets = std::map<std::string, json>;

// LoadCaseTable catches what is thrown here, per file in its first pass and per case in its
// second. Since it does not return, callers may use a value right after the check that guards it.
[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error(what); }

// Runs before the fields are looked up, so a misspelt key is an error and not an expectation that
// is silently left out. The checks on an object's size further down also rely on it: they count
// keys that are known to be allowed.
void AllowOnly(const json& object, std::initializer_list<const char*> keys, const std::string& where) {
    if (!object.is_object()) Bad(where + ": expected an object");
    for (const auto& [key, value] : object.items())
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
            Bad(where + ": unknown field \"" + key + "\"");
}

// A text is a string, or an array of lines joined with "\n" (end it with "" for a final line
// feed), in which an element "@NAME" stands for the lines of snippet NAME.
void AppendLines(const json& lines, const Snippets& snippets, const std::string& where,
                 std::vector<std::string>& out) {
    for (const json& line : lines) {
        if (!line.is_string()) Bad(where + ": the lines of a text must be strings");
        const std::string text = line.get<std::string>();
        // In an array, a line starting with "@" is a reference and cannot be literal text. The
        // lookup recurses, so a snippet may itself refer to other snippets.
        if (text.starts_with("@")) {
            auto it = snippets.find(text.substr(1));
            if (it == snippets.end()) Bad(where + ": no snippet \"" + text.substr(1) + "\"");
            AppendLines(it->second, snippets, where, out);
        } else {
            out.push_back(text);
        }
    }
}

std::string Text(const json& value, const Snippets& snippets, const std::string& where) {
    // A plain string is taken as it stands: "@" has no meaning here, unlike in an array.
    if (value.is_string()) return value.get<std::string>();
    if (!value.is_array()) Bad(where + ": expected a string or an array of lines");
    std::vector<std::string> lines;
    AppendLines(value, snippets, where, lines);
    std::string text;
    // The line feed goes between lines, not after them: ["a", "b", ""] gives "a\nb\n", ["a", "b"]
    // gives "a\nb", and an empty array gives an empty text.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

std::vector<uint8_t> Hex(const json& value, const std::string& where) {
    // A value that is not a string becomes nullopt too, so a wrong type and unreadable digits end
    // in the same message.
    auto bytes = value.is_string() ? benchdir::ParseBytes(value.get<std::string>()) : std::nullopt;
    if (!bytes) Bad(where + ": expected bytes in hexadecimal, as \"55 AA 00\"");
    return *bytes;
}

uint32_t Number(const json& value, const std::string& where) {
    // The JSON type picks the base: the number 10 is ten, the string "0x10" is sixteen. A negative
    // or fractional number is not unsigned and is rejected below.
    if (value.is_number_unsigned()) return value.get<uint32_t>();
    auto parsed = value.is_string() ? benchdir::ParseHex(value.get<std::string>()) : std::nullopt;
    if (!parsed) Bad(where + ": expected a number, or hexadecimal in a string (\"0x3FF00\")");
    return *parsed;
}

std::vector<std::string> Strings(const json& value, const std::string& where) {
    // An empty array passes, as it suits a case without words; a caller that needs at least one
    // string checks that itself.
    if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); }))
        Bad(where + ": expected an array of strings");
    return value.get<std::vector<std::string>>();
}

// Each field left out takes the sample's constant, so an empty object gives the default image.
std::vector<uint8_t> SampleImage(const json& sample, const std::string& where) {
    AllowOnly(sample, {"vendor", "device", "size"}, where);
    const uint16_t vendor = uint16_t(sample.contains("vendor") ? Number(sample["vendor"], where) : SAMPLE_VENDOR_ID);
    const uint16_t device = uint16_t(sample.contains("device") ? Number(sample["device"], where) : SAMPLE_DEVICE_ID);
    const size_t size = sample.contains("size") ? Number(sample["size"], where) : SAMPLE_IMAGE_SIZE;
    return MakeSampleImage(vendor, device, size);
}

SetupStep ReadSetupStep(const json& step, const Snippets& snippets, const std::string& where) {
    AllowOnly(step, {"tvnbench", "file", "text", "hex", "sampleImage", "sparseSize", "fifo"}, where);
    SetupStep s;
    if (step.contains("tvnbench")) {
        s.tvnbenchArgs = Strings(step["tvnbench"], where + ".tvnbench");
        // The list must not be empty because an empty tvnbenchArgs is what marks a step as a file.
        if (s.tvnbenchArgs.empty() || step.size() != 1) Bad(where + ": a tvnbench step is a non-empty list alone");
        return s;
    }
    if (step.contains("fifo")) {
        if (!step["fifo"].is_string() || step.size() != 1) Bad(where + ": a fifo step is a name alone");
        s.file = step["fifo"].get<std::string>();
        s.fifo = true;
        return s;
    }
    // With tvnbench and fifo handled above and other keys refused, exactly two keys including
    // "file" leave exactly one kind of content. That is why the last branch below may index
    // "sampleImage" without looking for it first.
    if (!step.contains("file") || !step["file"].is_string() || step.size() != 2)
        Bad(where + ": a file step has \"file\" and one of \"text\", \"hex\", \"sampleImage\", \"sparseSize\"");
    s.file = step["file"].get<std::string>();
    if (step.contains("text")) {
        const std::string text = Text(step["text"], snippets, where + ".text");
        s.content.assign(text.begin(), text.end());
    } else if (step.contains("hex")) {
        s.content = Hex(step["hex"], where + ".hex");
    } else if (step.contains("sparseSize")) {
        s.sparseSize = Number(step["sparseSize"], where + ".sparseSize");
    } else {
        s.content = SampleImage(step["sampleImage"], where + ".sampleImage");
    }
    return s;
}

ReadFault ReadReadFault(const json& fault, const std::string& where) {
    AllowOnly(fault, {"file", "from", "count"}, where);
    if (!fault.contains("file") || !fault["file"].is_string() || !fault.contains("from"))
        Bad(where + ": a read fault names a \"file\" and the byte it fails \"from\"");
    // "count" stays unset when it is left out, which means that every read reaching the byte
    // fails, not that none does.
    ReadFault f{fault["file"].get<std::string>(), Number(fault["from"], where + ".from"), std::nullopt};
    if (fault.contains("count")) f.count = Number(fault["count"], where + ".count");
    return f;
}

Check ReadCheck(const json& check, const Snippets& snippets, const std::string& where) {
    AllowOnly(check,
              {"flash", "file", "bench", "at", "hex", "text", "size", "absent", "erased", "equalsFile", "equalsFlash"},
              where);
    Check c;
    // The check's own JSON serves as its name in a failure message, so it needs no name in the
    // case file.
    c.label = check.dump();
    if (check.contains("bench")) {
        if (check.size() != 1 || !check["bench"].is_object() || check["bench"].empty())
            Bad(where + ": a \"bench\" check is one non-empty object alone");
        c.bench = check["bench"];
        return c;
    }
    // Equal answers mean both or neither is named; either way it would be unclear what to check.
    if (check.contains("flash") == check.contains("file"))
        Bad(where + ": name one of \"flash\", \"file\" or \"bench\"");
    if (check.contains("flash")) c.flash = Number(check["flash"], where + ".flash");
    if (check.contains("file")) c.file = check["file"].get<std::string>();
    if (check.contains("at")) c.at = Number(check["at"], where + ".at");
    if (check.contains("hex")) c.content = Hex(check["hex"], where + ".hex");
    if (check.contains("text")) {
        const std::string text = Text(check["text"], snippets, where + ".text");
        // The optional is filled even for an empty text, so "text": "" expects no bytes, while
        // leaving it out expects nothing about the content.
        c.content.emplace(text.begin(), text.end());
    }
    if (check.contains("size")) c.size = Number(check["size"], where + ".size");
    c.absent = check.value("absent", false);
    c.erased = check.value("erased", false);
    if (check.contains("equalsFile")) {
        // Tests whether an adapter was named, not its number, so adapter 0 passes.
        if (!c.flash) Bad(where + ": \"equalsFile\" checks a flash");
        c.equalsFile = check["equalsFile"].get<std::string>();
    }
    if (check.contains("equalsFlash")) {
        if (c.flash) Bad(where + ": \"equalsFlash\" checks a file");
        c.equalsFlash = Number(check["equalsFlash"], where + ".equalsFlash");
    }
    if (c.at && !c.content) Bad(where + ": \"at\" goes with \"hex\" or \"text\"");
    // One of the keys is "flash" or "file", so a check with a single key, such as {"flash": 0},
    // would pass without testing anything.
    if (check.size() < 2) Bad(where + ": says nothing to expect");
    return c;
}

std::vector<Target> ReadTargets(const json& c, const std::string& where) {
    // The default covers both targets that otherwise need an excuse, so such a case needs no
    // "reason".
    if (!c.contains("targets")) return {Target::Host, Target::Dos};
    std::vector<Target> targets;
    for (const std::string& t : Strings(c["targets"], where + ".targets")) {
        if (t == "host")
            targets.push_back(Target::Host);
        else if (t == "dos")
            targets.push_back(Target::Dos);
        else if (t == "uefi")
            targets.push_back(Target::Uefi);
        else
            Bad(where + ".targets: \"" + t + "\" is none of \"host\", \"dos\" and \"uefi\"");
    }
    const auto has = [&](Target t) { return std::find(targets.begin(), targets.end(), t) != targets.end(); };
    // Adding "uefi" to host and dos needs no reason; leaving out host or dos does. The text
    // becomes the message of the skipped test.
    if ((!has(Target::Host) || !has(Target::Dos)) &&
        (!c.contains("reason") || !c["reason"].is_string() || c["reason"].get<std::string>().empty()))
        Bad(where + ": a case limited to some targets says why in \"reason\"");
    return targets;
}

E2eCase ReadCase(const json& c, const std::string& area, const Snippets& snippets, const std::string& where) {
    AllowOnly(c, {"name", "words", "stdin", "setup", "stdout", "stderr", "status", "checks", "targets", "reason",
                  "notOnLinux", "protocolFaultsExpected", "readFault", "closeFault", "fileSizeLimit"},
              where);
    E2eCase e;
    e.area = area;
    // The name is read before the rest so that later messages can carry it beside the case's
    // index.
    if (!c.contains("name") || !c["name"].is_string()) Bad(where + ": needs a \"name\"");
    e.name = c["name"].get<std::string>();
    const std::string at = where + " (" + e.name + ")";
    e.words = Strings(c.value("words", json::array()), at + ".words");
    if (c.contains("stdin")) e.input = Text(c["stdin"], snippets, at + ".stdin");
    int i = 0;
    for (const json& step : c.value("setup", json::array()))
        e.setup.push_back(ReadSetupStep(step, snippets, at + ".setup[" + std::to_string(i++) + "]"));
    // Required even when the program prints nothing, which is then written as "". "stderr" may be
    // left out and is then not compared.
    if (!c.contains("stdout")) Bad(at + ": needs \"stdout\"");
    e.expectedOut = Text(c["stdout"], snippets, at + ".stdout");
    if (c.contains("stderr")) e.expectedErr = Text(c["stderr"], snippets, at + ".stderr");
    if (!c.contains("status") || !c["status"].is_number_integer()) Bad(at + ": needs a \"status\"");
    e.expectedStatus = c["status"].get<int>();
    i = 0;
    for (const json& check : c.value("checks", json::array()))
        e.checks.push_back(ReadCheck(check, snippets, at + ".checks[" + std::to_string(i++) + "]"));
    e.targets = ReadTargets(c, at);
    if (c.contains("notOnLinux")) {
        if (!c["notOnLinux"].is_string() || c["notOnLinux"].get<std::string>().empty())
            Bad(at + ".notOnLinux: says why the Linux layer cannot host the case");
        else
            e.notOnLinuxReason = c["notOnLinux"].get<std::string>();
    }
    // Linux cannot be named in "targets"; it follows from host. ["host", "dos"] becomes host, dos
    // and linux, while ["uefi"] stays as it is. This has to come after both the targets and
    // "notOnLinux" are read.
    if (std::find(e.targets.begin(), e.targets.end(), Target::Host) != e.targets.end() && e.notOnLinuxReason.empty())
        e.targets.push_back(Target::Linux);
    e.targetReason = c.value("reason", "");
    e.protocolFaultsExpected = c.value("protocolFaultsExpected", false);
    if (c.contains("readFault")) e.readFault = ReadReadFault(c["readFault"], at + ".readFault");
    if (c.contains("closeFault")) {
        if (!c["closeFault"].is_string()) Bad(at + ".closeFault: a file name");
        e.closeFault = c["closeFault"].get<std::string>();
    }
    if (c.contains("fileSizeLimit")) e.fileSizeLimit = Number(c["fileSizeLimit"], at + ".fileSizeLimit");
    return e;
}

json ParseFile(const fs::path& file) {
    std::ifstream in(file);
    // With exceptions turned off, the parser returns a discarded value on a syntax error. A file
    // that cannot be opened reads as empty input and ends up there as well.
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded()) Bad(file.filename().string() + ": not valid JSON");
    AllowOnly(document, {"snippets", "cases"}, file.filename().string());
    return document;
}

}  // namespace

CaseTable LoadCaseTable(const fs::path& casesDir) {
    CaseTable table;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(casesDir))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified. Sorting fixes which of two files is blamed for a snippet
    // defined twice: the later one.
    std::sort(files.begin(), files.end());

    std::map<fs::path, json> documents;
    Snippets snippets;  // every file's snippets are open to every case
    for (const fs::path& file : files) {
        try {
            json document = ParseFile(file);
            // Kept in a variable because items() only refers to its object; a temporary would be
            // gone before the loop runs.
            const json fileSnippets = document.value("snippets", json::object());
            for (const auto& [name, lines] : fileSnippets.items()) {
                // AppendLines walks a snippet as a list without checking it again, so this has to
                // hold for each one stored.
                if (!lines.is_array()) Bad(file.filename().string() + ": snippet \"" + name + "\" is not a list of lines");
                if (!snippets.emplace(name, lines).second)
                    Bad(file.filename().string() + ": snippet \"" + name + "\" is defined twice");
            }
            // Reached only when the whole file was accepted. After an error its cases are not
            // read, though snippets pooled before the error stay available.
            documents.emplace(file, std::move(document));
        } catch (const std::exception& e) {
            table.errors.push_back(e.what());
        }
    }
    for (const auto& [file, document] : documents) {
        const std::string area = file.stem().string();
        int i = 0;
        for (const json& c : document.value("cases", json::array())) {
            // Caught inside the loop, so a bad case costs only itself. The index advances after
            // the catch and keeps matching the position in the file.
            try {
                table.cases.push_back(ReadCase(c, area, snippets, file.filename().string() + ": cases[" +
                                                                      std::to_string(i) + "]"));
            } catch (const std::exception& e) {
                table.errors.push_back(e.what());
            }
            ++i;
        }
    }
    return table;
}

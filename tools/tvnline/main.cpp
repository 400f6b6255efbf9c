// build/tvnline: the production line's helpers.
//   tvnline mac init FILE --first AA-BB-CC-DD-EE-FF --last AA-BB-CC-DD-EE-FF [--force]
//   tvnline mac show FILE
//   tvnline log check LOG...
//   tvnline image show FILE
// Standard output carries only what was asked for; a bad word or file gives
// one line on standard error and status 2, and leaves every file as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "tools/benchdir/bench_files.h"
#include "tools/tvnline/address_file.h"
#include "tools/tvnline/address_file_rewrite.h"
#include "tools/tvnline/image_view.h"
#include "tools/tvnline/log_files.h"

namespace {

namespace fs = std::filesystem;
using namespace tvnline;

constexpr int STATUS_BAD_INPUT = 2;
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "tvnline: %s\n", what.c_str());
    std::exit(STATUS_BAD_INPUT);
}

Mac MacArg(const std::string& option, const std::string& text) {
    auto mac = ParseMac(text);
    if (!mac) Fail(option + " \"" + text + "\" is not an address of the form AA-BB-CC-DD-EE-FF");
    return *mac;
}

// The first COUNT bytes of a regular file of any size (the bench's guarded
// opening: no device or FIFO is ever opened). SIZE, when given, gets the
// file's length: what was read when it ended before COUNT, else the larger of
// COUNT and its size when it was opened.
std::vector<uint8_t> ReadFirstBytesOrFail(const fs::path& file, size_t count, uintmax_t* size = nullptr) {
    std::vector<uint8_t> bytes(count);
    size_t done = 0;
    try {
        struct stat opened {};
        const int fd = benchdir::OpenRegularFileToRead(file, &opened);
        while (done < count) {
            const ssize_t n = read(fd, bytes.data() + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int error = errno;
                close(fd);
                Fail(file.string() + ": cannot be read (" + std::strerror(error) + ")");
            }
            if (n == 0) break;
            done += size_t(n);
        }
        close(fd);
        if (size) *size = done < count ? done : std::max<uintmax_t>(uintmax_t(opened.st_size), done);
    } catch (const benchdir::BenchFileError& e) {
        Fail(e.what());
    }
    bytes.resize(done);
    return bytes;
}

// Without FORCE the file must not exist yet (O_EXCL through fopen's "x", so a
// file made meanwhile is not overwritten). With it, an existing file is
// rewritten in place, alone as /m opens it, so that every station sharing it
// sees the new range.
void MacInit(const fs::path& file, const std::string& firstText, const std::string& lastText, bool force) {
    const AddressRange range = MakeAddressRange(MacArg("--first", firstText), MacArg("--last", lastText));
    if (!range.error.empty()) Fail(range.error);
    const std::string bytes(range.bytes.begin(), range.bytes.end());
    std::string error;
    FILE* out = std::fopen(file.c_str(), "wbx");
    if (!out && errno == EEXIST && force) {
        error = RewriteAddressFile(file, bytes);
        if (!error.empty()) Fail(error);
        return;
    }
    if (!out && errno == EEXIST) Fail(file.string() + ": exists already (--force replaces it)");
    if (!out) Fail(file.string() + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::remove(file.c_str());  // no half-written address file is left behind
        Fail(file.string() + ": cannot be written");
    }
}

void MacShow(const fs::path& file) {
    for (const std::string& line : DescribeAddressFile(ReadAddressFile(ReadFirstBytesOrFail(file, ADDRESS_FILE_BYTES + 1))))
        std::printf("%s\n", line.c_str());
}

// Reads no more of the file than the flash holds, however large it is.
void ImageShow(const fs::path& file) {
    uintmax_t size = 0;
    const std::vector<uint8_t> start = ReadFirstBytesOrFail(file, IMAGE_READ_LIMIT, &size);
    const std::string_view bytes(reinterpret_cast<const char*>(start.data()), start.size());
    for (const std::string& line : DescribeImage(bytes, size)) std::printf("%s\n", line.c_str());
}

int LogCheck(const std::vector<std::string>& names) {
    std::vector<LogFile> files;
    try {
        files = ReadLogFiles(names);
    } catch (const benchdir::BenchFileError& e) {
        Fail(e.what());
    }
    const LogSummary summary = SummariseLogs(files);
    for (const std::string& line : summary.lines) std::printf("%s\n", line.c_str());
    return summary.clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"tvnline: helpers for the production line's address file (tvnmac), manufacturing logs and "
                 "firmware image files"};
    app.require_subcommand(1);

    CLI::App* mac = app.add_subcommand("mac", "the address file");
    mac->require_subcommand(1);
    std::string macFile, first, last;
    bool force = false;
    CLI::App* init = mac->add_subcommand("init", "write an address file whose /m runs hand out --first to --last");
    init->add_option("FILE", macFile, "the address file to write")->required();
    init->add_option("--first", first, "the first address to hand out, AA-BB-CC-DD-EE-FF")->required();
    init->add_option("--last", last, "the last address to hand out (inclusive)")->required();
    init->add_flag("--force", force, "rewrite an existing file in place");
    CLI::App* show = mac->add_subcommand("show", "what the next /m will hand out, and how many remain");
    show->add_option("FILE", macFile, "the address file")->required();

    CLI::App* log = app.add_subcommand("log", "manufacturing logs");
    log->require_subcommand(1);
    std::vector<std::string> logs;
    CLI::App* check = log->add_subcommand("check", "check records, check values and duplicates across stations");
    check->add_option("LOG", logs, "one log file per station")->required();

    CLI::App* image = app.add_subcommand("image", "firmware image files");
    image->require_subcommand(1);
    std::string imageFile;
    CLI::App* imageShow =
        image->add_subcommand("show", "what an image file holds and what /w would do with it, before writing it");
    imageShow->add_option("FILE", imageFile, "the image file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        Fail(what);
    }
    if (init->parsed()) MacInit(macFile, first, last, force);
    if (show->parsed()) MacShow(macFile);
    if (imageShow->parsed()) ImageShow(imageFile);
    if (check->parsed()) return LogCheck(logs);
    return 0;
}

// The bench's own file operations: reading a file whose size fstat does not
// tell, and replacing a file in one step, whatever stands at its name.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/tvnbench/bench_fixture.h"
#include "tools/benchdir/bench_files.h"

namespace {

namespace fs = std::filesystem;

using BenchFilesTest = BenchDirTest;

std::string TextOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// procfs files are regular files that fstat calls empty: the reads, not the
// size, tell how much there is.
TEST_F(BenchFilesTest, AFileIsReadWholeWhateverSizeFstatGives) {
    const std::string text = benchdir::ReadRegularFile("/proc/self/status", 1 << 20);
    EXPECT_NE(text.find("\nPid:"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(BenchFilesTest, AFileIsReadUpToItsLimitAndRefusedPastIt) {
    const struct {
        size_t size, limit;
        bool read;
    } cases[] = {{0, 16, true}, {16, 16, true}, {17, 16, false}, {5000, 4096, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        const std::string bytes(c.size, 'x');
        std::ofstream(cwd_ / "f.bin", std::ios::binary) << bytes;
        if (c.read)
            EXPECT_EQ(benchdir::ReadRegularFile(cwd_ / "f.bin", c.limit), bytes);
        else
            EXPECT_THROW(benchdir::ReadRegularFile(cwd_ / "f.bin", c.limit), benchdir::BenchFileError);
    }
}

// The replacement takes the old file's place in one step and leaves no second
// name behind; a directory at the name is refused, as a rename refuses it.
TEST_F(BenchFilesTest, AReplacementTakesTheNamesPlaceAndLeavesNothingBeside) {
    const fs::path file = cwd_ / "bench.json", temp = cwd_ / "bench.json.new";
    const struct {
        const char* name;
        void (*before)(const fs::path& file);
        bool replaced;
    } cases[] = {
        {"no file yet", [](const fs::path&) {}, true},
        {"an older file", [](const fs::path& f) { std::ofstream(f) << "older"; }, true},
        {"a directory", [](const fs::path& f) { fs::create_directory(f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        c.before(file);
        std::string error;
        EXPECT_EQ(benchdir::ReplaceFile(file, "newer", error), c.replaced) << error;
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        if (c.replaced) {
            EXPECT_EQ(TextOf(file), "newer");
        } else {
            EXPECT_TRUE(fs::is_directory(file));
            EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
        }
    }
}

}  // namespace

// The machine code of the linked DOS program: the window round trip holds the
// instructions of the switch in their order, and inline assembly stands only
// in the DOS runtime and machine layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/machine/dos/dos_test_paths.h"

namespace fs = std::filesystem;

namespace {

// One instruction: its address and its text as "mnemonic operands" with
// single blanks.
struct Instruction {
    unsigned long address;
    std::string text;
};

// The instructions of each function, in order.
using Listing = std::map<std::string, std::vector<Instruction>>;

std::string SingleBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

Listing Disassemble(const fs::path& elf) {
    Listing listing;
    const std::string command = "objdump -d -Mi8086 --no-show-raw-insn '" + elf.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return listing;
    std::string current;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t open = text.find(" <");
        if (text.size() > 2 && text.compare(text.size() - 2, 2, ">:") == 0 && open != std::string::npos) {
            current = text.substr(open + 2, text.size() - open - 4);  // "00000100 <name>:"
        } else if (!current.empty() && text.starts_with(" ")) {
            const size_t tab = text.find(":\t");
            if (tab != std::string::npos)
                listing[current].push_back({std::stoul(text.substr(0, tab), nullptr, 16), SingleBlanks(text.substr(tab + 2))});
        }
    }
    pclose(pipe);
    return listing;
}

// Each expected piece is found in a later instruction than the one before.
void ExpectInOrder(const Listing& listing, const std::string& function, const std::vector<std::string>& pieces) {
    SCOPED_TRACE(function);
    const auto found = listing.find(function);
    ASSERT_NE(found, listing.end()) << "no function " << function;
    size_t at = 0;
    for (const std::string& piece : pieces) {
        while (at < found->second.size() && found->second[at].text.find(piece) == std::string::npos) ++at;
        ASSERT_LT(at, found->second.size()) << "missing, or out of order: " << piece;
        ++at;
    }
}

class ComCode : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_elf = BuildDir() / "machine" / "dos" / "tvnprog_dos.elf";
        if (fs::exists(s_elf)) s_listing = Disassemble(s_elf);
    }
    void SetUp() override {
        if (!fs::exists(s_elf)) GTEST_SKIP() << "TVNPROG.COM is not built";
        ASSERT_FALSE(s_listing.empty()) << "objdump gave no listing of " << s_elf;
    }
    static inline fs::path s_elf;
    static inline Listing s_listing;
    const Listing& listing = s_listing;
};

TEST_F(ComCode, EnteringProtectedModeLoadsTheTableAndFarReturnsToSelCode) {
    ExpectInOrder(listing, "DosEnterProtectedMode",
                  {"lgdtl", "mov %cr0,%eax", "or $0x1,%eax", "mov %eax,%cr0", "mov $0x8,%ax", "mov %ax,%es",
                   "mov $0x18,%ax", "mov %ax,%ss", "mov %ax,%ds", "pop %cx", "push $0x10", "push %cx", "lret"});
}

TEST_F(ComCode, ReturningToRealModeClearsPagingCr3AndPe) {
    ExpectInOrder(listing, "DosReturnToRealMode",
                  {"mov %eax,0x", "mov %cr0,%eax", "and $0x7fffffff,%eax", "mov %eax,%cr0", "xor %eax,%eax",
                   "mov %eax,%cr3", "mov %cr0,%eax", "and $0xfffffffe,%eax", "mov %eax,%cr0", "mov %ax,%ds",
                   "mov %ax,%es", "mov %ax,%ss", "mov 0x", "pop %cx", "push 0x", "push %cx", "lret"});
}

// A 386 goes on decoding prefetched instructions in the old mode until a
// jump: each write of CR0 that changes PE is followed by a near jump to the
// very next instruction.
TEST_F(ComCode, EachChangeOfPeIsFollowedByAJumpToTheNextInstruction) {
    for (const auto& [function, newPe] : {std::pair<std::string, std::string>{"DosEnterProtectedMode", "or $0x1,%eax"},
                                          {"DosReturnToRealMode", "and $0xfffffffe,%eax"}}) {
        SCOPED_TRACE(function);
        const auto found = listing.find(function);
        ASSERT_NE(found, listing.end()) << "no function " << function;
        const std::vector<Instruction>& code = found->second;
        const auto change = std::find_if(code.begin(), code.end(),
                                         [&](const Instruction& i) { return i.text == newPe; });
        ASSERT_LT(change + 3, code.end()) << "no " << newPe << " followed by three instructions";
        EXPECT_EQ(change[1].text, "mov %eax,%cr0");
        char jump[32];
        std::snprintf(jump, sizeof jump, "jmp %lx ", change[3].address);
        EXPECT_TRUE(change[2].text.starts_with(jump)) << change[2].text << " is not " << jump;
    }
}

TEST_F(ComCode, EachAccessIsOneRoundTripWithInterruptsOff) {
    for (const auto& [function, move] : {std::pair<std::string, std::string>{"_Z15MachWindowReadDv", "mov %es:0x0,%eax"},
                                         {"_Z16MachWindowWriteDj", "mov %ebx,%es:0x0"}}) {
        ExpectInOrder(listing, function,
                      {"push %ds", "push %es", "cli", "<_Z15StoreWindowBasev>", "<DosEnterProtectedMode>", move,
                       "<DosReturnToRealMode>", "sti", "pop %es", "pop %ds"});
    }
}

// Every source outside machine/dos and the boot loader of the full-system
// tests (tools/bootpc, a real-mode program of its own): no asm statement and no
// assembly file.
TEST(InlineAssembly, OnlyInTheDosRuntimeAndMachineLayer) {
    const std::regex asmStatement("\\b(asm|__asm__|__asm)\\b\\s*(volatile|__volatile__)?\\s*\\(");
    const fs::path source = SourceDir();
    const fs::path dosLayer = source / "machine" / "dos";
    const fs::path bootLoader = source / "tools" / "bootpc";
    size_t scanned = 0;
    for (const char* dir : {"app", "console", "platform", "flash", "image", "config", "machine", "sim", "tools"}) {
        const fs::path root = source / dir;
        if (!fs::exists(root)) continue;
        for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
            if (entry->path() == dosLayer || entry->path() == bootLoader) {
                entry.disable_recursion_pending();
                continue;
            }
            const std::string ext = entry->path().extension().string();
            if (ext == ".S" || ext == ".s" || ext == ".asm") ADD_FAILURE() << "assembly file " << entry->path();
            if (ext != ".cpp" && ext != ".cc" && ext != ".c" && ext != ".h" && ext != ".hpp") continue;
            std::ifstream in(entry->path());
            std::stringstream text;
            text << in.rdbuf();
            ++scanned;
            EXPECT_FALSE(std::regex_search(text.str(), asmStatement)) << entry->path();
        }
    }
    EXPECT_GT(scanned, 0u) << "no sources under " << source;
}

}  // namespace

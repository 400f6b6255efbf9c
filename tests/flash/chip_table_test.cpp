// The chip table against the rest of the tree: every row the program
// recognises must have a simulated part of its own (the simulator's separate
// description, held against the row), a name the bench takes, and its name in
// the documentation's tables. A part added to one place only fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "flash/spi_flash.h"
#include "sim/adapter.h"
#include "tools/benchdir/bench_values.h"

namespace {

namespace fs = std::filesystem;

const sim::PartDescription* SimulatedPart(uint8_t type) {
    for (const sim::PartDescription& part : sim::FlashParts())
        if (uint8_t(part.type) == type) return &part;
    return nullptr;
}

TEST(ChipTable, RowsAreDistinctAndNamed) {
    std::set<uint8_t> types;
    std::set<std::pair<uint8_t, uint16_t>> answers;
    for (const ChipTableRow& row : g_ChipTable) {
        EXPECT_NE(row.type, 0) << row.name << ": type 0 means no part";
        EXPECT_TRUE(types.insert(row.type).second) << row.name << ": type code used twice";
        EXPECT_TRUE(answers.insert({row.cmds.RDID, row.identifier}).second)
            << row.name << ": a probe another row already matches";
        ASSERT_NE(row.name, nullptr);
        EXPECT_STRNE(ChipName(row.type), "Unknown");
        for (uint8_t reserved : row.cmds.reserved) EXPECT_EQ(reserved, 0) << row.name;
    }
}

TEST(ChipTable, EveryRowIsASimulatedPartWithItsOpcodes) {
    for (const ChipTableRow& row : g_ChipTable) {
        SCOPED_TRACE(row.name);
        const sim::PartDescription* part = SimulatedPart(row.type);
        ASSERT_NE(part, nullptr) << "no simulated part of type " << unsigned(row.type);
        EXPECT_STREQ(part->name, row.name);
        EXPECT_EQ(part->identify, row.cmds.RDID);
        EXPECT_EQ(part->identifier, row.identifier);
        EXPECT_EQ(part->sectorErase, row.cmds.SE);
        EXPECT_EQ(part->chipErase, row.cmds.CE);
        EXPECT_EQ(row.cmds.WREN, sim::OPCODE_WREN);
        EXPECT_EQ(row.cmds.WRDI, sim::OPCODE_WRDI);
        EXPECT_EQ(row.cmds.RDSR, sim::OPCODE_RDSR);
        EXPECT_EQ(row.cmds.WRSR, sim::OPCODE_WRSR);
        EXPECT_EQ(row.cmds.READ, sim::OPCODE_READ);
        EXPECT_EQ(row.cmds.PP, sim::OPCODE_PP);
        // The simulated parts take each of the row's commands in the shape the program sends it.
        EXPECT_EQ(sim::FlashPart::shapeFault(row.cmds.RDID, true, 0u, 2), std::nullopt);
        EXPECT_EQ(sim::FlashPart::shapeFault(row.cmds.SE, false, 0x10000u, 0), std::nullopt);
        EXPECT_EQ(sim::FlashPart::shapeFault(row.cmds.CE, false, std::nullopt, 0), std::nullopt);
    }
}

TEST(ChipTable, EveryRowIsABenchPart) {
    for (const ChipTableRow& row : g_ChipTable) {
        const auto chip = benchdir::ParseChip(row.name);
        ASSERT_TRUE(chip) << row.name << " is not a chip name of bench.json";
        EXPECT_EQ(uint8_t(*chip), row.type) << row.name;
        EXPECT_STREQ(benchdir::ChipName(*chip), row.name);
    }
    // ... and the bench has no part the program does not recognise.
    for (const sim::PartDescription& part : sim::FlashParts())
        EXPECT_STRNE(ChipName(uint8_t(part.type)), "Unknown") << part.name;
}

// The lines of README.md and doc/*.md that contain MARK.
std::string DocLinesWith(const std::string& mark) {
    const fs::path root = TVN_FLASH_TEST_SOURCE_DIR;
    std::vector<fs::path> files = {root / "README.md"};
    if (fs::is_directory(root / "doc"))
        for (const auto& entry : fs::recursive_directory_iterator(root / "doc"))
            if (entry.path().extension() == ".md") files.push_back(entry.path());
    std::string found;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.find(mark) != std::string::npos) found += line + "\n";
    }
    return found;
}

TEST(ChipTable, EveryRowIsInTheDocumentation) {
    const std::string benchRow = DocLinesWith("| `adapters[n].chip` |");
    const std::string messageRow = DocLinesWith("| `Unknown Flash Type` |");
    ASSERT_FALSE(benchRow.empty()) << "the bench.json table has no row for adapters[n].chip";
    ASSERT_FALSE(messageRow.empty()) << "the Messages table has no row for Unknown Flash Type";
    for (const ChipTableRow& row : g_ChipTable) {
        EXPECT_NE(benchRow.find(std::string("`\"") + row.name + "\"`"), std::string::npos) << row.name;
        EXPECT_NE(messageRow.find(row.name), std::string::npos) << row.name;
    }
}

}  // namespace

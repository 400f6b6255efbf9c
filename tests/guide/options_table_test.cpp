// The README's table of options against the parser: every option the table
// lists is one, each long form does what its short form does, and every
// one-letter option the parser takes has its row.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/parse_options.h"
#include "tests/guide/readme_text.h"

namespace {

const std::string TABLE_HEADING = "### Options";

struct OptionRow {
    std::vector<std::string> words;  // the first column's options: "/c", "/helpex", "/???"
    size_t values = 0;               // the words after the first option: 1 for "/c N"
    std::string longForm;            // the second column's, or "" for a dash
};

// The first word of each text between backticks in a cell; *values counts the
// other words of the first text.
std::vector<std::string> OptionWords(const std::string& cell, size_t* values = nullptr) {
    std::vector<std::string> words;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        std::istringstream text(cell.substr(open + 1, close - open - 1));
        std::string word;
        if (text >> word) words.push_back(word);
        if (values && words.size() == 1)
            for (std::string value; text >> value;) ++*values;
        open = close;
    }
    return words;
}

std::vector<OptionRow> TableRows(const std::string& section) {
    std::vector<OptionRow> rows;
    std::istringstream lines(section);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| `")) continue;
        const size_t second = line.find(" | ", 2);
        const size_t third = line.find(" | ", second + 3);
        if (second == std::string::npos || third == std::string::npos) continue;
        OptionRow row;
        row.words = OptionWords(line.substr(2, second - 2), &row.values);
        const std::vector<std::string> longForms = OptionWords(line.substr(second + 3, third - second - 3));
        if (!longForms.empty()) row.longForm = longForms.front();
        rows.push_back(row);
    }
    return rows;
}

// What the parser makes of the words after the program's name.
struct Parsed {
    ParseResult result;
    uint32_t operation;
    std::string fileName;
    int32_t dumpOffset;
    uint8_t adapterNumber;
    uint8_t statusValue;
    IdOverride id;

    bool operator==(const Parsed& o) const {
        return result == o.result && operation == o.operation && fileName == o.fileName &&
               dumpOffset == o.dumpOffset && adapterNumber == o.adapterNumber && statusValue == o.statusValue &&
               id.active == o.id.active && id.vendorId == o.id.vendorId && id.deviceId == o.id.deviceId;
    }
};

std::ostream& operator<<(std::ostream& out, const Parsed& p) {
    return out << "result " << p.result << " operation 0x" << std::hex << p.operation << std::dec << " file \""
               << p.fileName << "\" offset " << p.dumpOffset << " adapter " << int(p.adapterNumber) << " status "
               << int(p.statusValue) << " id " << int(p.id.active) << ":" << p.id.vendorId << "/" << p.id.deviceId;
}

Parsed Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "tvnprog");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    CommandOptions options = {OP_NONE, "", 0, 0, 0};
    g_IdOverride = IdOverride{};
    const ParseResult result = ParseOptions(int(argv.size()), argv.data(), &options);
    const Parsed parsed{result,           options.operation,   options.fileName, options.dumpOffset,
                        options.adapterNumber, options.statusValue, g_IdOverride};
    g_IdOverride = IdOverride{};
    return parsed;
}

class OptionsTable : public ::testing::Test {
protected:
    void SetUp() override {
        rows = TableRows(ReadmeSection(ReadmeText(), TABLE_HEADING));
        ASSERT_FALSE(rows.empty()) << "README.md has no table under \"" << TABLE_HEADING << "\"";
    }
    std::vector<OptionRow> rows;
};

TEST(OptionsTableRows, TakeTheFirstWordOfEachOptionAndTheLongForm) {
    const std::vector<OptionRow> rows = TableRows(
        "\n### Options\n\n| Option | Long form |\n|---|---|\n| `/c N` | `/ctlr` | value |\n"
        "| `/helpex`, `/???` | — | — |\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].words, (std::vector<std::string>{"/c"}));
    EXPECT_EQ(rows[0].values, 1u);
    EXPECT_EQ(rows[0].longForm, "/ctlr");
    EXPECT_EQ(rows[1].words, (std::vector<std::string>{"/helpex", "/???"}));
    EXPECT_EQ(rows[1].values, 0u);
    EXPECT_EQ(rows[1].longForm, "");
}

// The option and as many values as its row shows (distinct, so that a value
// that lands in the wrong field shows).
std::vector<std::string> WithValues(const std::string& option, size_t values) {
    const char* const VALUES[] = {"1F", "2E"};
    std::vector<std::string> words = {option};
    for (size_t i = 0; i < values && i < std::size(VALUES); ++i) words.push_back(VALUES[i]);
    return words;
}

TEST_F(OptionsTable, EveryListedOptionIsOneAndItsLongFormDoesWhatItsShortFormDoes) {
    for (const OptionRow& row : rows) {
        ASSERT_FALSE(row.words.empty());
        for (const std::string& word : row.words)
            EXPECT_NE(Parse(WithValues(word, row.values)).result, PARSE_USAGE)
                << word << " is in the table but is no option";
        if (!row.longForm.empty())
            EXPECT_EQ(Parse(WithValues(row.longForm, row.values)), Parse(WithValues(row.words.front(), row.values)))
                << row.longForm << " against " << row.words.front();
    }
}

TEST_F(OptionsTable, EveryOneLetterOptionOfTheParserHasARow) {
    std::set<char> listed;
    for (const OptionRow& row : rows)
        for (const std::string& word : row.words)
            if (word.size() == 2) listed.insert(word[1]);
    for (int c = 0x21; c < 0x7F; ++c) {
        const bool taken = Parse({std::string("/") + char(c)}).result != PARSE_USAGE;
        EXPECT_EQ(taken, listed.count(char(c)) == 1) << "/" << char(c);
    }
}

}  // namespace

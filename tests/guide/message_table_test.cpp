// Every message the system code can print, and every line a machine layer
// prints of its own (the Linux program's refusals, the UEFI start-up), has its
// row in the technician's troubleshooting table (README.md), so none ships
// unexplained.
#include <gtest/gtest.h>

#include "tests/guide/readme_text.h"
#include "tests/guide/system_messages.h"

namespace {

const std::string TABLE_HEADING = "### Messages";

// Literals of the system code with words that are not printed: what goes
// into the log and the flash, and trace texts kept in a table.
const char* const NOT_MESSAGES[] = {
    "%s (%02X-%02X-%02X-%02X-%02X-%02X)",  // a log record's /m text
    "Tavon Technology Corporation",        // the block's default long vendor name
    "Invalid length of Vendor-Name(short) [%d] bytes.", "Vendor-Name(short) [%s], length[%d].",
    "Invalid length of Vendor-Name(long) [%d] bytes.",  "Vendor-Name(long) [%s], length[%d].",
    "Invalid length of Device-Name [%d] bytes.",        "Device-Name [%s], length[%d].",
};

bool IsMessage(const std::string& text) {
    // A message has words: a blank, and three letters in a row outside format
    // directives (file names, modes, option names and part names have no blank).
    if (text.find(' ') == std::string::npos) return false;
    unsigned run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            while (i + 1 < text.size() && !std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++i;
            ++i;  // the conversion letter (and l of %lX, counted below as a stop)
            while (i + 1 < text.size() && text[i] == 'l') ++i;
            run = 0;
            continue;
        }
        run = std::isalpha(static_cast<unsigned char>(text[i])) ? run + 1 : 0;
        if (run >= 3) break;
    }
    if (run < 3) return false;
    for (const char* other : NOT_MESSAGES)
        if (text == other) return false;
    return true;
}

std::string Trim(const std::string& text) {
    const size_t start = text.find_first_not_of(" \r");
    const size_t end = text.find_last_not_of(" \r");
    return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

// The table's first column: the texts between backticks, "\|" read as "|".
std::vector<std::string> TableMessages(const std::string& readme) {
    const std::string section = ReadmeSection(readme, TABLE_HEADING);
    std::vector<std::string> messages;
    size_t at = 0;
    while ((at = section.find("\n| `", at)) != std::string::npos) {
        at += 4;
        const size_t close = section.find("` |", at);
        std::string cell = section.substr(at, close - at);
        for (size_t k; (k = cell.find("\\|")) != std::string::npos;) cell.erase(k, 1);
        for (size_t from = 0, k; (k = cell.find("`<br>`", from)) != std::string::npos; from = k) cell.replace(k, 6, "\n");
        size_t s = 0;
        for (size_t k; (k = cell.find('\n', s)) != std::string::npos; s = k + 1) messages.push_back(cell.substr(s, k - s));
        messages.push_back(cell.substr(s));
    }
    return messages;
}

TEST(MessageTable, FindsTheMessagesOfASourceButNotItsTraceTexts) {
    const std::string source =
        "// \"Not this\" in a comment\n"
        "static const char LIMIT[] = \"Error: over the Limit\\n\";\n"
        "void f(int n) {\n"
        "    DebugPrint(\"Trace [%d]\\n\", Count(\"inner\"));\n"
        "    printf(\"Failed to %s ROM: length 0x%lX\\n\"\n"
        "           \"second line\", \"read\");\n"
        "    putchar('\"');\n"
        "}\n";
    std::vector<std::string> texts;
    for (const SourceMessage& m : MessagesOfSource(source, "f.cpp")) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Error: over the Limit", "Failed to %s ROM: length 0x%lX", "second line",
                                               "read"}));
}

TEST(MessageTable, FindsTheLinesOfARefusalButNotItsArguments) {
    const std::string source =
        "[[noreturn]] void Refuse(const char* format, ...);\n"
        "void f(const char* name) {\n"
        "    if (!name) Refuse(\"cannot read %s: %s\", \"the file\", Why());\n"
        "    Refuse(\"the kernel is locked down (%s); \"\n"
        "           \"run \\\"again\\\"\", name);\n"
        "    MayRefuse(\"not this\");\n"
        "}\n";
    std::vector<std::string> lines;
    for (const SourceMessage& m : RefusalsOfSource(source, "f.cpp")) lines.push_back(m.where + " " + m.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"f.cpp:3 Error: cannot read %s: %s",
                                               "f.cpp:4 Error: the kernel is locked down (%s); run \"again\""}));
}

// Each message among LINES is found in a row of the README's table.
void ExpectARowForEach(const std::vector<SourceMessage>& lines) {
    const std::vector<std::string> rows = TableMessages(ReadmeText());
    ASSERT_FALSE(rows.empty()) << "README.md has no table under \"" << TABLE_HEADING << "\"";
    unsigned checked = 0;
    for (const SourceMessage& m : lines) {
        if (m.where.starts_with("app/help_texts")) continue;  // the help texts explain themselves
        const std::string text = Trim(m.text);
        if (!IsMessage(text)) continue;
        ++checked;
        bool found = false;
        for (const std::string& row : rows) found = found || row.find(text) != std::string::npos;
        EXPECT_TRUE(found) << m.where << ": \"" << text << "\" has no row in the README's table of messages";
    }
    EXPECT_GT(checked, 0u);
}

TEST(MessageTable, HasARowForEveryMessageTheSystemCodeContains) { ExpectARowForEach(SystemMessages(GuideSourceDir())); }

TEST(MessageTable, HasARowForEveryLineAMachineLayerPrintsOfItsOwn) {
    ExpectARowForEach(MachineLayerMessages(GuideSourceDir()));
}

}  // namespace

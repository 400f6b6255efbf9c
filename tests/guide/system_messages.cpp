#include "tests/guide/system_messages.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

const char* const SYSTEM_FOLDERS[] = {"app", "console", "platform", "flash", "image", "config"};
// What machine/linux/refusal.cpp prints before a refusal's format.
const char REFUSAL_PREFIX[] = "Error: ";

bool IsNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }
// Calls whose literals are trace texts, shown to no one.
bool StartsTraceCall(const std::string& s, size_t i) {
    if (i > 0 && IsNameChar(s[i - 1])) return false;
    if (s.compare(i, 11, "DebugPrint(") == 0) return true;
    if (s.compare(i, 5, "Trace") != 0) return false;
    size_t k = i + 5;
    while (k < s.size() && IsNameChar(s[k])) ++k;
    return k < s.size() && s[k] == '(';
}

char Unescape(char ch) {
    switch (ch) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '0': return '\0';
    default: return ch;
    }
}

// Reads the literal whose opening quote is at AT; returns the index after its
// closing quote.
size_t ReadLiteral(const std::string& s, size_t at, std::string& out) {
    size_t i = at + 1;
    while (i < s.size() && s[i] != '"') {
        // A backslash takes the next character along, so an escaped quote does not end the
        // literal.
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += Unescape(s[i + 1]);
            i += 2;
        } else {
            out += s[i++];
        }
    }
    return i + 1;
}

size_t SkipBlanks(const std::string& s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The .cpp and .h files under FOLDER of the source tree, with their names
// relative to the tree.
template <typename Read>
void EachSource(const fs::path& sourceDir, const char* folder, std::vector<SourceMessage>& messages, Read read) {
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir / folder)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".cpp" && file.extension() != ".h") continue;
        for (SourceMessage& m : read(ReadFile(file), fs::relative(file, sourceDir).string()))
            messages.push_back(std::move(m));
    }
}

}  // namespace

std::vector<SourceMessage> MessagesOfSource(const std::string& s, const std::string& fileName) {
    std::vector<SourceMessage> messages;
    int traceDepth = 0;  // parentheses open inside a DebugPrint call, 0 outside
    unsigned line = 1;
    std::string literal;
    // 0 means that no literal is pending, which works because lines count from 1.
    unsigned literalLine = 0;
    auto flush = [&] {
        if (literalLine == 0) return;
        size_t start = 0;
        // A final line feed adds no empty message: "a\nb\n" gives "a" and "b".
        for (size_t end; (end = literal.find('\n', start)) != std::string::npos || start < literal.size();) {
            if (end == std::string::npos) end = literal.size();
            messages.push_back({literal.substr(start, end - start), fileName + ":" + std::to_string(literalLine)});
            start = end + 1;
        }
        literal.clear();
        literalLine = 0;
    };
    for (size_t i = 0; i < s.size();) {
        const char ch = s[i];
        if (ch == '\n') ++line;
        if (s.compare(i, 2, "//") == 0) {
            // Stops on the line feed itself, so the next pass counts the line. Comments do not
            // flush, so literals on both sides of one still join.
            i = s.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            for (size_t k = i; k < end && k < s.size(); ++k) line += s[k] == '\n';
            i = end == std::string::npos ? s.size() : end + 2;
            continue;
        }
        if (ch == '#' && (i == 0 || s[i - 1] == '\n')) {  // a preprocessor line: #include "..."
            i = s.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (ch == '\'') {  // a character literal, possibly '"'
            // The search starts behind the character, or behind the escaped one, so '\'' ends at
            // its third quote.
            i = s.find('\'', i + (s[i + 1] == '\\' ? 3 : 2)) + 1;
            continue;
        }
        if (ch == '"') {
            if (literalLine == 0) literalLine = line;
            std::string text;
            i = ReadLiteral(s, i, text);
            if (traceDepth == 0) literal += text;
            continue;
        }
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') flush();
        if (traceDepth == 0 && StartsTraceCall(s, i)) {
            traceDepth = 1;
            i = s.find('(', i) + 1;
            continue;
        }
        // Nested calls stay inside the trace call: in DebugPrint("x", Count("inner")) the depth
        // goes 1, 2, 1, 0, and "inner" is dropped too.
        if (traceDepth > 0 && ch == '(') ++traceDepth;
        if (traceDepth > 0 && ch == ')') --traceDepth;
        ++i;
    }
    flush();
    return messages;
}

std::vector<SourceMessage> SystemMessages(const fs::path& sourceDir) {
    std::vector<SourceMessage> messages;
    for (const char* folder : SYSTEM_FOLDERS) EachSource(sourceDir, folder, messages, MessagesOfSource);
    return messages;
}

std::vector<SourceMessage> RefusalsOfSource(const std::string& s, const std::string& fileName) {
    std::vector<SourceMessage> refusals;
    const std::string call = "Refuse(";
    for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + call.size())) {
        if (at > 0 && IsNameChar(s[at - 1])) continue;
        size_t i = SkipBlanks(s, at + call.size());
        if (i >= s.size() || s[i] != '"') continue;  // the declaration, or a format that is no literal
        std::string format;
        while (i < s.size() && s[i] == '"') i = SkipBlanks(s, ReadLiteral(s, i, format));
        const unsigned line = 1 + unsigned(std::count(s.begin(), s.begin() + long(at), '\n'));
        refusals.push_back({REFUSAL_PREFIX + format, fileName + ":" + std::to_string(line)});
    }
    return refusals;
}

std::vector<SourceMessage> MachineLayerMessages(const fs::path& sourceDir) {
    std::vector<SourceMessage> messages;
    EachSource(sourceDir, "machine/linux", messages, RefusalsOfSource);
    EachSource(sourceDir, "machine/uefi", messages, MessagesOfSource);
    return messages;
}

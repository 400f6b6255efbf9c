// The texts the system code can print, read from its sources: every string
// literal outside the trace channel, split at its line feeds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SourceMessage {
    std::string text;  // one line of a literal, as printed (format directives kept)
    std::string where; // file:line
};

// The literals of one source text: comments skipped, adjacent literals joined,
// the arguments of DebugPrint(...) left out, escapes resolved.
std::vector<SourceMessage> MessagesOfSource(const std::string& source, const std::string& fileName);

// MessagesOfSource over every .cpp and .h of the system code's folders.
std::vector<SourceMessage> SystemMessages(const std::filesystem::path& sourceDir);

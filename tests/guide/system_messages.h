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

// The lines the Refuse(FORMAT, ...) calls of a source text print: "Error: "
// and the format (adjacent literals joined, escapes resolved), one per call.
std::vector<SourceMessage> RefusalsOfSource(const std::string& source, const std::string& fileName);

// The lines a machine layer prints of its own, beside the system code's: the
// refusals of machine/linux and the literals of machine/uefi (its start-up).
std::vector<SourceMessage> MachineLayerMessages(const std::filesystem::path& sourceDir);

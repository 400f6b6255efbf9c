// The technician's guide as the tests read it: README.md of the source tree
// (the one ctest names in TVN_SOURCE_DIR, else the one this program was
// configured with) and its sections.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path GuideSourceDir();

// The whole of README.md; empty when it cannot be read.
std::string ReadmeText();

// The text from the line HEADING (for example "### Messages") to the next
// heading of any level; empty when there is no such line.
std::string ReadmeSection(const std::string& readme, const std::string& heading);

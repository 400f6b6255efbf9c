// Where the DOS tests find the built programs and the sources: the directories
// ctest passes in the environment, else the ones this test program was
// configured with, so that it also runs when started by hand.
#pragma once

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path DosTestDir(const char* variable, const char* configured) {
    const char* value = std::getenv(variable);
    return value && *value ? value : configured;
}

inline std::filesystem::path BuildDir() { return DosTestDir("TVN_BUILD_DIR", TVN_DOS_TEST_BUILD_DIR); }
inline std::filesystem::path SourceDir() { return DosTestDir("TVN_SOURCE_DIR", TVN_DOS_TEST_SOURCE_DIR); }

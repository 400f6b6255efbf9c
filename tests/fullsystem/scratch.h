// What the full-system tests share: where the build is, and a scratch
// directory of their own.
#pragma once

#include <stdlib.h>

#include <filesystem>

// The build directory that ctest passes in the environment.
inline std::filesystem::path BuildDir() {
    const char* dir = std::getenv("TVN_BUILD_DIR");
    return dir && *dir ? dir : std::filesystem::current_path();
}

// A fresh directory under /tmp, removed with everything in it at the end.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        char pattern[] = "/tmp/tvn_fullsystem.XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScratchDir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

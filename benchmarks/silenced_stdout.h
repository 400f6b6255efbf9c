// Standard output sent to /dev/null for the life of the object, so that a
// benchmark times the program's work and not a terminal.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class SilencedStdout {
public:
    SilencedStdout() : saved_(dup(1)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~SilencedStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    int saved_;
};

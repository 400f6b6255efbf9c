// The DOS console of the emulated PC: standard input is the harness's input;
// what the program writes goes to the harness's output and, as the BIOS
// teletype would show it, onto the text screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/tvnpc/text_screen.h"

namespace tvnpc {

class Console {
public:
    Console(TextScreen& screen, int inputFd, int outputFd, int errorFd)
        : screen_(screen), inputFd_(inputFd), outputFd_(outputFd), errorFd_(errorFd) {}

    // Bytes read; 0 at the end of the input.
    size_t read(void* data, size_t count);
    // Handle 1 (standard output) or 2 (standard error): the whole text, onto the screen too.
    void write(int handle, const void* data, size_t count);

private:
    TextScreen& screen_;
    int inputFd_, outputFd_, errorFd_;
};

}  // namespace tvnpc

// The files a simulated machine is made of (the virtual bench's images and
// settings) are its hardware, not files of the program it runs: the program's
// own file operations refuse them by identity (device and inode), whatever
// name or link leads there.
#pragma once

#include <filesystem>

// Every file now in DIR belongs to the machine (IsMachineFile, machine/file_ops.h).
void ReserveMachineFiles(const std::filesystem::path& dir);

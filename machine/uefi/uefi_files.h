// Files of the UEFI runtime, through the shell and relative to its current
// directory.
#pragma once

// Closes every file still open, so that the file system has all their data
// when the program ends.
void CloseAllFiles(void);

// Share modes of DOS (what SHARE and network redirectors enforce) between the
// programs that open one host file at the same time: host tvnprog, tvnprog-linux
// processes, tvnpc processes, and opens within one process. An open states
// what it does (read, write) and what it denies others (read, write); it is
// refused when it does what an earlier open denies, or denies what an earlier
// open does. The claim lives in record locks of the open file description, so
// it ends when the last descriptor of that open is closed, and a process that
// dies releases it.
#pragma once

namespace host {

struct ShareMode {
    bool read = false, write = false;          // what this open does
    bool denyRead = false, denyWrite = false;  // what it refuses to every other open
};

// The open of the whole file for reading and writing, denying both.
constexpr ShareMode EXCLUSIVE_UPDATE{true, true, true, true};

// Claims MODE for the open file description behind FD, which must be open for
// reading whatever MODE says (the locks need it). False, with nothing claimed,
// when an open of the same file elsewhere conflicts with it (or the host
// refuses the locks).
bool ClaimShare(int fd, const ShareMode& mode);

}  // namespace host

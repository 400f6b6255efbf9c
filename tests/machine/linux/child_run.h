// Runs a piece of the Linux layer in a child process of its own, so that each
// test starts with the layer's once-per-run state fresh and a refusal's exit
// ends the child only: what the child printed on standard output and how it
// ended.
#pragma once

#include <functional>
#include <string>

struct ChildRun {
    std::string out;
    int status = -1;  // the exit status; -1 when a signal ended it
};

// BODY runs in the child with the layer pointed at the fake tree ROOT.
ChildRun RunInChild(const std::string& root, const std::function<void()>& body);

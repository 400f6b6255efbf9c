// One detached tmux session on a private server socket, running a plain
// shell in a given directory, for tests that need a real terminal.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Whether a tmux program can be run at all.
bool TmuxAvailable();

class TmuxSession {
public:
    // Starts the server at dir/tmux.sock and a 160 x 50 pane running sh in
    // dir, with `path` first on its PATH.
    TmuxSession(const std::filesystem::path& dir, const std::filesystem::path& path);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    // Types the line and Enter into the pane.
    void Type(const std::string& line);
    // The visible lines of the pane, trailing blanks cut.
    std::vector<std::string> Screen();
    // Polls the pane until a line starts with `prefix`, for at most `limit`;
    // returns that line, or nothing when the limit passed.
    std::optional<std::string> WaitForLine(const std::string& prefix, std::chrono::seconds limit);
    // A format of tmux's display-message evaluated for the pane ("#{cursor_flag}").
    std::string Display(const std::string& format);

private:
    std::string Tmux(const std::string& arguments);
    std::string socket_;
    bool started_ = false;
};

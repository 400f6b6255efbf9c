/*
 * Drives a terminal by running the tmux command once for each action. The constructor starts a
 * detached server; typing, screen capture and format queries then go through Tmux, which reaches
 * that server by the path in socket_. The screen lives in the server, so each look at it is a
 * fresh capture.
 */
#include "tests/terminal/tmux_session.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// Single quotes for the shell that popen starts.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
    // quote and opens the string again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; returns its standard output, or nothing when it failed.
std::optional<std::string> Run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

}  // namespace

bool TmuxAvailable() { return Run("command -v tmux >/dev/null 2>&1").has_value(); }

TmuxSession::TmuxSession(const std::filesystem::path& dir, const std::filesystem::path& path)
    : socket_((dir / "tmux.sock").string()) {
    // The own socket keeps the server apart from any other tmux, and the
    // empty configuration from the user's settings.
    const std::string shell = "env PATH=" + Quoted(path.string()) + ":/usr/bin:/bin PS1='$ ' sh";
    // The shell command is quoted a second time so that it reaches tmux as one argument. Unsetting
    // TMUX lets the tests run from inside another tmux session.
    started_ = Run("env -u TMUX tmux -S " + Quoted(socket_) + " -f /dev/null new-session -d -s t -x 160 -y 50 -c " +
                   Quoted(dir.string()) + " " + Quoted(shell))
                   .has_value();
}

TmuxSession::~TmuxSession() {
    if (started_) Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& arguments) {
    return Run("env -u TMUX tmux -S " + Quoted(socket_) + " " + arguments + " 2>/dev/null").value_or("");
}

void TmuxSession::Type(const std::string& line) {
    // With -l the text goes in literally, so a line reading Enter is typed, not pressed; the key
    // itself needs the second command.
    Tmux("send-keys -t t -l " + Quoted(line));
    Tmux("send-keys -t t Enter");
}

std::vector<std::string> TmuxSession::Screen() {
    std::istringstream text(Tmux("capture-pane -p -t t"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::optional<std::string> TmuxSession::WaitForLine(const std::string& prefix, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The screen is read before the clock, so even a zero limit gets one look.
    do {
        for (const std::string& line : Screen())
            if (line.starts_with(prefix)) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::string TmuxSession::Display(const std::string& format) {
    std::string value = Tmux("display-message -p -t t " + Quoted(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

/*
 * Forks, runs the body in the child with standard output on a pipe, and collects its bytes and
 * exit status in the parent.
 */
#include "tests/machine/linux/child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "machine/linux/system_root.h"

ChildRun RunInChild(const std::string& root, const std::function<void()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    // Text still buffered here would be duplicated into the child by fork.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        UseFakeSystemRootForTests(root.c_str());
        body();
        _exit(0);
    }
    // While the parent holds a write end, read never reports end of file.
    close(pipeEnds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// Load beside a benchmark: `count` processes that keep a core each busy
// ("yes" into /dev/null), as a laptop busy with other programs.
inline std::vector<pid_t> startBusyProcesses(int count)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stdout))
                _exit(126);
            execlp("yes", "yes", static_cast<char*>(nullptr));
            _exit(127);
        }
        pids.push_back(pid);
    }
    return pids;
}

inline void stopBusyProcesses(const std::vector<pid_t>& pids)
{
    for (pid_t pid : pids) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// Stations in processes of their own, for tests that race them over one
// data folder: each body runs in a forked process, whose exit status is what
// the body returns. Header-only, so that the tests of any folder can use it
// without reaching the host themselves.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace orv::test {

// Runs every body at once, each in a process of its own, and waits for them
// all: the exit status of each (0-255; -1 when a signal ended it).
inline std::vector<int> run_in_processes(const std::vector<std::function<int()>>& bodies) {
  std::vector<pid_t> pids;
  for (const auto& body : bodies) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      _exit(std::clamp(body(), 0, 255));
    }
    pids.push_back(pid);
  }
  std::vector<int> statuses;
  for (const pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

// A count a by-hand run may raise through the environment (name), else
// otherwise.
inline int setting(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

}  // namespace orv::test

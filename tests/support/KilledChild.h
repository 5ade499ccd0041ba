#pragma once
// A writer killed at a chosen moment, as a crash or a power cut would stop
// it: the child does its work and writes one byte to tellFd after each
// step; after `steps` of them it gets SIGKILL.
//
//   const int status = testsupport::KillAfterSteps(12, [&](int tellFd) { WriteForever(tellFd); });
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

// The child's wait status, or -1 when it could not be started or ended
// before telling `steps` steps. `child` must not return (it ends by _exit).
inline int KillAfterSteps(int steps, const std::function<void(int tellFd)>& child) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    child(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  bool told = true;
  char c;
  for (int i = 0; i < steps && told; ++i) told = read(fds[0], &c, 1) == 1;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fds[0]);
  return told ? status : -1;
}

}  // namespace testsupport
#endif

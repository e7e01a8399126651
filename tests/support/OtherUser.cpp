/*
 * Forks, drops root in the child and passes the check's result back as the exit status.
 */
#include "OtherUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

bool OtherUser::Available() { return ::geteuid() == 0; }

bool OtherUser::Run(const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Groups go before setuid, which gives up the privilege to change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kGid) != 0 || ::setuid(kUid) != 0) ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

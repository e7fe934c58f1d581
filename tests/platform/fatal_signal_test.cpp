#include "platform/fatal_signal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace qlx::platform {
namespace {

int report_fd = -1;
void hook_a() { (void)!::write(report_fd, "a", 1); }
void hook_b() { (void)!::write(report_fd, "b", 1); }

// In a child process: adds the hooks, then ends by `signal_number`. Returns what the
// hooks wrote and the child's wait status.
std::pair<std::string, int> run_child(int signal_number, bool ignore_first) {
  int fds[2];
  if (::pipe(fds) != 0) return {"", -1};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    report_fd = fds[1];
    if (ignore_first) std::signal(signal_number, SIG_IGN);
    add_fatal_signal_hook(hook_a);
    add_fatal_signal_hook(hook_b);
    add_fatal_signal_hook(hook_a);  // already there: runs once
    ::raise(signal_number);
    ::_exit(0);  // reached only when the signal is ignored
  }
  ::close(fds[1]);
  std::string got;
  char buffer[16];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return {got, status};
}

// Every hook runs once, in the order added, and the program still ends by the signal;
// a signal it was started ignoring stays ignored.
TEST(FatalSignal, HooksRunOnceThenTheSignalEndsTheProgram) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    auto [got, status] = run_child(signal_number, false);
    EXPECT_EQ(got, "ab") << signal_number;
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number << ": " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
  }
  auto [got, status] = run_child(SIGTERM, true);
  EXPECT_EQ(got, "");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qlx::platform

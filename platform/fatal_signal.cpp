#include "platform/fatal_signal.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace qlx::platform {

namespace {

constexpr int kFatalSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kMaxHooks = 8;

std::atomic<void (*)()> hooks[kMaxHooks];
struct sigaction previous_actions[4];
bool installed = false;

// Only async-signal-safe calls: the hooks, sigaction, raise. The signal is blocked
// while the handler runs, so the raised one is taken by the earlier action on return.
void run_hooks_and_reraise(int signal_number) {
  int saved_errno = errno;
  for (auto& h : hooks) {
    if (auto hook = h.load()) hook();
  }
  for (int i = 0; i < 4; ++i) {
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &previous_actions[i], nullptr);
  }
  raise(signal_number);
  errno = saved_errno;
}

void install_handler() {
  installed = true;
  for (int i = 0; i < 4; ++i) {
    struct sigaction current {};
    sigaction(kFatalSignals[i], nullptr, &current);
    previous_actions[i] = current;
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = run_hooks_and_reraise;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

}  // namespace

void add_fatal_signal_hook(void (*hook)()) {
  for (auto& h : hooks) {
    void (*expected)() = nullptr;
    if (h.load() == hook) break;
    if (h.compare_exchange_strong(expected, hook)) break;
  }
  if (!installed) install_handler();
}

sigset_t fatal_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kFatalSignals) sigaddset(&set, s);
  return set;
}

}  // namespace qlx::platform

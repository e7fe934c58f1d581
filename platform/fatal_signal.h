// What must happen when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends a program: the
// terminal's modes restored, the temporary output files removed. Each module adds its
// hook here, so one handler runs them all however their lifetimes overlap; a module
// that installed and removed its own handler could drop another's that came later.
#pragma once

#include <csignal>

namespace qlx::platform {

// Runs `hook` when one of those signals arrives; after every hook has run the signal
// takes the action it had before the first hook was added (the default: the program
// ends by that signal). A hook must only make async-signal-safe calls and must be
// safe to run at any time (it checks its own state). Adding the same hook again does
// nothing; at most eight hooks. A signal the program was started ignoring stays
// ignored and runs no hook.
void add_fatal_signal_hook(void (*hook)());

// The set of those signals, for a thread that blocks them while another takes them.
sigset_t fatal_signal_set();

}  // namespace qlx::platform

// A non-waiting look at the keyboard, for programs that let the user stop a long run.
#pragma once

namespace qlx::platform {

inline constexpr int kNoKey = -1;
inline constexpr int kEscapeKey = 27;

// One pending key without waiting: its code, 0 for an arrow or function key (ESC
// followed at once by more bytes, all consumed), kNoKey when none is pending or
// standard input is not a terminal (asked at the first call only).
int poll_key();

}  // namespace qlx::platform

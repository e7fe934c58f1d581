#include "platform/key_poll.h"

#include <termios.h>
#include <unistd.h>

namespace qlx::platform {

namespace {

// One byte if one is ready, else -1; the terminal must be in non-canonical mode with
// VMIN = VTIME = 0.
int read_ready_byte() {
  unsigned char c = 0;
  return ::read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

}  // namespace

int poll_key() {
  // Standard input stays what it is for the whole run: it is asked once whether it is
  // a terminal, not once per look at the keyboard.
  static const bool terminal = ::isatty(STDIN_FILENO) != 0;
  if (!terminal) return kNoKey;
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return kNoKey;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return kNoKey;
  int key = read_ready_byte();
  if (key == kEscapeKey) {
    // The rest of an escape sequence arrives with it: that is an arrow or function key.
    bool more = false;
    while (read_ready_byte() >= 0) more = true;
    if (more) key = 0;
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return key;
}

}  // namespace qlx::platform

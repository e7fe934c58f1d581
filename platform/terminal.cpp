#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/fatal_signal.h"

namespace qlx::platform {

namespace {

// The modes to restore live outside any object because a signal handler and an
// atexit handler must reach them; only the outermost RawMode guard writes them.
struct SavedModes {
  int depth = 0;                     // guards alive
  int fd = -1;                       // the terminal they changed
  termios original{};                // its modes before the outermost guard
  volatile std::sig_atomic_t armed = 0;  // original is valid and must be restored
  bool atexit_registered = false;
};

SavedModes saved;

void restore_saved_modes() {
  if (saved.armed) tcsetattr(saved.fd, TCSANOW, &saved.original);
}

void restore_at_exit() {
  restore_saved_modes();
  saved.armed = 0;
}

// One byte from fd; false at end of input or on an error other than EINTR.
bool read_byte(int fd, unsigned char& byte) {
  for (;;) {
    ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool byte_ready(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int n = ::poll(&p, 1, wait_ms);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & POLLIN) != 0;
  }
}

// After an ESC on a terminal: when more bytes follow at once, takes the rest of the
// sequence (CSI "ESC [ ... final", SS3 "ESC O x", or ESC and one byte) and reports a
// zero-code key; otherwise ESC was pressed on its own.
Key finish_escape(int fd, int wait_ms) {
  if (!byte_ready(fd, wait_ms)) return {Key::Kind::kCode, 27};
  unsigned char b = 0;
  if (!read_byte(fd, b)) return {Key::Kind::kZero, 0};
  if (b == '[') {
    // Parameters and intermediates run up to a final byte in 0x40..0x7E.
    while (byte_ready(fd, wait_ms) && read_byte(fd, b)) {
      if (b >= 0x40 && b <= 0x7E) break;
    }
  } else if (b == 'O') {
    if (byte_ready(fd, wait_ms)) read_byte(fd, b);
  }
  return {Key::Kind::kZero, 0};
}

Key key_from_byte(unsigned char b) {
  if (b == 0) return {Key::Kind::kZero, 0};
  return {Key::Kind::kCode, b};
}

}  // namespace

bool is_terminal(int fd) { return ::isatty(fd) == 1; }
bool stdin_is_terminal() { return is_terminal(kStdinFd); }
bool stdout_is_terminal() { return is_terminal(kStdoutFd); }

WindowSize window_size(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

RawMode::RawMode(int fd) {
  if (!is_terminal(fd)) return;
  if (saved.depth > 0) {
    // Already raw (an outer guard); this one only shares it.
    ++saved.depth;
    active_ = true;
    return;
  }
  termios original{};
  if (tcgetattr(fd, &original) != 0) return;
  saved.fd = fd;
  saved.original = original;
  saved.armed = 1;
  if (!saved.atexit_registered) {
    saved.atexit_registered = std::atexit(restore_at_exit) == 0;
  }
  // Also run when a signal ends the program; restore_saved_modes checks armed.
  add_fatal_signal_hook(restore_saved_modes);

  termios raw = original;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    saved.armed = 0;
    return;
  }
  saved.depth = 1;
  active_ = true;
}

RawMode::~RawMode() {
  if (!active_) return;
  if (--saved.depth > 0) return;
  restore_saved_modes();
  saved.armed = 0;
}

Key read_key(int fd, int escape_wait_ms) {
  unsigned char b = 0;
  if (!is_terminal(fd)) {
    do {
      if (!read_byte(fd, b)) return {Key::Kind::kEnd, 0};
    } while (b == '\r' || b == '\n');
    return key_from_byte(b);
  }
  RawMode raw(fd);
  if (!read_byte(fd, b)) return {Key::Kind::kEnd, 0};
  if (b == 27) return finish_escape(fd, escape_wait_ms);
  return key_from_byte(b);
}

Key read_pending_key(int fd, int escape_wait_ms) {
  if (!is_terminal(fd)) return {Key::Kind::kNone, 0};
  RawMode raw(fd);
  if (!byte_ready(fd, 0)) return {Key::Kind::kNone, 0};
  unsigned char b = 0;
  if (!read_byte(fd, b)) return {Key::Kind::kEnd, 0};
  if (b == 27) return finish_escape(fd, escape_wait_ms);
  return key_from_byte(b);
}

std::optional<std::string> read_line(int fd) {
  // A line is typed in the terminal's ordinary mode even while a guard holds it raw.
  bool switched = false;
  termios current{};
  if (saved.depth > 0 && saved.armed && fd == saved.fd && tcgetattr(fd, &current) == 0) {
    switched = tcsetattr(fd, TCSANOW, &saved.original) == 0;
  }
  std::string line;
  bool any = false;
  unsigned char b = 0;
  while (read_byte(fd, b)) {
    any = true;
    if (b == '\n') break;
    line += static_cast<char>(b);
  }
  if (switched) tcsetattr(fd, TCSANOW, &current);
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace qlx::platform

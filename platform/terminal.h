// The terminal behind standard input and output: whether there is one, single keys
// without echo and without Enter (raw mode), and lines read with echo.
#pragma once

#include <string>
#include <optional>

namespace qlx::platform {

inline constexpr int kStdinFd = 0;
inline constexpr int kStdoutFd = 1;

bool is_terminal(int fd);
bool stdin_is_terminal();
bool stdout_is_terminal();

// The size of the terminal window behind fd, in character cells; 0 x 0 when fd is not
// a terminal or the terminal does not know its size.
struct WindowSize {
  int rows = 0;
  int columns = 0;
};
WindowSize window_size(int fd = kStdoutFd);

// Puts a terminal into raw mode (no echo, no line editing, CR not turned into LF,
// one byte is enough for a read) for the guard's lifetime. The saved modes come back
// on every way out: the destructor, exit() (an atexit handler) and SIGINT, SIGTERM,
// SIGHUP and SIGQUIT (a fatal-signal hook restores the modes, then the signal ends the
// program as before). Ctrl-C keeps working as an interrupt while the guard is active.
//
// Guards nest: only the outermost one saves and restores the modes. When the file
// is not a terminal the guard does nothing.
class RawMode {
 public:
  explicit RawMode(int fd = kStdinFd);
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // True when this guard changed (or shares) the raw mode of a terminal.
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// One key as read from the keyboard.
struct Key {
  enum class Kind {
    kCode,     // an ordinary key: code holds its byte
    kZero,     // a key with a zero code: an arrow or function key, or a 0 byte
    kEnd,      // end of input (or a read error): no key will come
    kNone,     // read_pending_key only: no key was waiting
  };
  Kind kind = Kind::kEnd;
  unsigned char code = 0;
};

// Waits for one key on fd. On a terminal the key is read in raw mode; an ESC that is
// followed at once by more bytes is an arrow or function key: the whole sequence is
// taken and counts as one key with a zero code, while ESC alone is code 27.
// When fd is not a terminal (a script piped in), keys are single bytes and the line
// ends between them (CR, LF) are skipped, so a script may give one key per line.
Key read_key(int fd = kStdinFd, int escape_wait_ms = 30);

// The key already waiting on a terminal, without waiting (kNone when there is none).
// When fd is not a terminal nothing is read and the result is kNone.
Key read_pending_key(int fd = kStdinFd, int escape_wait_ms = 30);

// Reads one line from fd up to LF (a CR before it is dropped); the line end is not
// kept. On a terminal the line is read in its ordinary mode, with echo and line
// editing. Empty when input ended before any byte of the line; a last line without
// a line end is still delivered.
std::optional<std::string> read_line(int fd = kStdinFd);

}  // namespace qlx::platform

// The screen on a real terminal: ANSI cursor positioning and colours (normal 7 on 0,
// shown values 0 on 7), keys in raw mode, lines typed with the terminal's own echo.
// The screen is not restored when the program ends, so the last message stays.
#pragma once

#include <cstdio>
#include <string>

#include "console/screen.h"
#include "platform/terminal.h"

namespace qlx::console {

inline constexpr std::string_view kNormalColours = "\x1b[0;37;40m";
inline constexpr std::string_view kValueColours = "\x1b[0;30;47m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";

// The ANSI sequence that moves the cursor to (row, col).
std::string cursor_to(int row, int col);

// A key as the screens report it: its code as a one-character text, empty for a
// zero-code key, nullopt at end of input (or when no key was waiting).
Input input_from_key(const platform::Key& key);

class TerminalScreen : public Screen {
 public:
  // Writes to out (a terminal), reads keys and lines from input_fd.
  explicit TerminalScreen(std::FILE* out = stdout, int input_fd = platform::kStdinFd);
  // Leaves the screen as it is; only the colours go back to the terminal's own, and
  // the cursor moves to the start of the next line.
  ~TerminalScreen() override;

  void clear_screen() override;
  void put_text(int row, int col, std::string_view text) override;
  void put_value(int row, int col, std::string_view text) override;
  void show_at_cursor(std::string_view text,
                      MessageKind kind = MessageKind::kProgress) override;
  Input read_key() override;
  Input read_line_at(int row, int col) override;
  bool keys_are_typed() const override;

 protected:
  void move_cursor(int row, int col) override;

 private:
  void emit(std::string_view bytes);

  std::FILE* out_;
  int input_fd_;
};

}  // namespace qlx::console

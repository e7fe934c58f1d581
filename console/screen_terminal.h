// The screen on a real terminal: cursor positioning, clearing and colours (normal 7 on
// 0, shown values 0 on 7) with the terminal's own sequences, keys in raw mode, lines
// typed with the terminal's own echo. The screen is not restored when the program
// ends, so the last message stays.
#pragma once

#include <cstdio>
#include <string>

#include "console/screen.h"
#include "console/terminfo.h"
#include "platform/terminal.h"

namespace qlx::console {

// A key as the screens report it: its code as a one-character text, empty for a
// zero-code key, nullopt at end of input (or when no key was waiting).
Input input_from_key(const platform::Key& key);

class TerminalScreen : public Screen {
 public:
  // Writes to out (a terminal described by controls), reads keys and lines from
  // input_fd.
  explicit TerminalScreen(TerminalControls controls, std::FILE* out = stdout,
                          int input_fd = platform::kStdinFd);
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

  TerminalControls controls_;
  std::FILE* out_;
  int input_fd_;
};

}  // namespace qlx::console

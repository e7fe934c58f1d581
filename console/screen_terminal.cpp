#include "console/screen_terminal.h"

#include <utility>

namespace qlx::console {

Input input_from_key(const platform::Key& key) {
  switch (key.kind) {
    case platform::Key::Kind::kCode:
      return std::string(1, static_cast<char>(key.code));
    case platform::Key::Kind::kZero:
      return std::string();
    case platform::Key::Kind::kEnd:
    case platform::Key::Kind::kNone:
      break;
  }
  return std::nullopt;
}

TerminalScreen::TerminalScreen(TerminalControls controls, std::FILE* out, int input_fd)
    : controls_(std::move(controls)), out_(out), input_fd_(input_fd) {}

// The colours go back to the terminal's own and the cursor to the start of the next
// line, so what the shell writes next (its prompt) starts below the last message
// instead of running on after it.
TerminalScreen::~TerminalScreen() { emit(controls_.reset() + "\r\n"); }

void TerminalScreen::emit(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), out_);
  std::fflush(out_);
}

void TerminalScreen::clear_screen() {
  emit(controls_.normal() + controls_.clear());
}

void TerminalScreen::move_cursor(int row, int col) { emit(controls_.cursor_to(row, col)); }

void TerminalScreen::put_text(int row, int col, std::string_view text) {
  emit(controls_.cursor_to(row, col) + std::string(text));
}

void TerminalScreen::put_value(int row, int col, std::string_view text) {
  emit(controls_.value() + controls_.cursor_to(row, col) + std::string(text) +
       controls_.normal());
}

void TerminalScreen::show_at_cursor(std::string_view text, MessageKind) {
  if (is_big_string(text)) {
    // The long text still follows at the cursor, which is now after the notice.
    put_text(kBigStringRow, kBigStringColumn, kBigString);
  }
  emit(text);
}

Input TerminalScreen::read_key() { return input_from_key(platform::read_key(input_fd_)); }

Input TerminalScreen::read_line_at(int row, int col) {
  put_text(row, col, " ");
  return platform::read_line(input_fd_);
}

bool TerminalScreen::keys_are_typed() const { return platform::is_terminal(input_fd_); }

}  // namespace qlx::console

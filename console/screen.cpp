#include "console/screen.h"

#include <cstdio>

#include "console/plain_screen.h"
#include "console/screen_terminal.h"
#include "platform/terminal.h"

namespace qlx::console {

void Screen::clear_field(int row, int col) {
  put_text(row, col, std::string(kFieldWidth, ' '));
}

void Screen::show_message(int row, int col, std::string_view text) {
  clear_field(row, col);
  put_text(row, col, text);
}

Input Screen::read_key_at(int row, int col) {
  move_cursor(row, col);
  return read_key();
}

std::unique_ptr<Screen> make_screen() {
  if (platform::stdout_is_terminal()) return std::make_unique<TerminalScreen>();
  return std::make_unique<PlainScreen>(stdout, stderr, platform::kStdinFd);
}

std::optional<char32_t> cp437_box_code_point(unsigned char byte) {
  if (byte < 0xB0 || byte > 0xDF) return std::nullopt;
  return cp437_code_point(byte);
}

std::string cp437_box_utf8(unsigned char byte) {
  auto cp = cp437_box_code_point(byte);
  return cp ? utf8_encode(*cp) : std::string();
}

}  // namespace qlx::console

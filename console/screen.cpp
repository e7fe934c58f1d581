/*
 * Builds the shared screen operations on the virtual ones, chooses the screen for the run and
 * converts code page 437 box bytes to UTF-8. make_screen ends at the plain screen by two paths:
 * standard output is no terminal, or fit_terminal returned no controls.
 */
#include "console/screen.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/plain_screen.h"
#include "console/screen_terminal.h"
#include "console/terminfo.h"
#include "platform/terminal.h"

namespace qlx::console {

void Screen::clear_field(int row, int col) {
  put_text(row, col, std::string(kFieldWidth, ' '));
}

void Screen::show_message(int row, int col, std::string_view text) {
  // Blanking comes first so that a shorter text leaves no tail of the previous message in the
  // field.
  clear_field(row, col);
  put_text(row, col, text);
}

Input Screen::read_key_at(int row, int col) {
  move_cursor(row, col);
  return read_key();
}

std::unique_ptr<Screen> make_screen(std::string_view program) {
  if (platform::stdout_is_terminal()) {
    platform::WindowSize size = platform::window_size(platform::kStdoutFd);
    TerminalFit fit = fit_terminal(std::getenv("TERM"), size.rows, size.columns);
    if (fit.controls) return std::make_unique<TerminalScreen>(std::move(*fit.controls));
    fmt::print(stderr, "{}: {}; the form is written as plain lines.\n", program, fit.reason);
    std::fflush(stderr);
  }
  return std::make_unique<PlainScreen>(stdout, stderr, platform::kStdinFd);
}

std::optional<char32_t> cp437_box_code_point(unsigned char byte) {
  // Both ends are included: 0xB0 and 0xDF are converted, 0xAF and 0xE0 give nullopt.
  if (byte < 0xB0 || byte > 0xDF) return std::nullopt;
  return cp437_code_point(byte);
}

std::string cp437_box_utf8(unsigned char byte) {
  auto cp = cp437_box_code_point(byte);
  return cp ? utf8_encode(*cp) : std::string();
}

}  // namespace qlx::console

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

namespace {

// Code page 437 0xB0..0xDF: shades, single and double box lines, blocks.
constexpr char32_t kCp437Boxes[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0..B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8..BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0..C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8..CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0..D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8..DF
};

}  // namespace

std::optional<char32_t> cp437_box_code_point(unsigned char byte) {
  if (byte < 0xB0 || byte > 0xDF) return std::nullopt;
  return kCp437Boxes[byte - 0xB0];
}

std::string utf8_encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string cp437_box_utf8(unsigned char byte) {
  auto cp = cp437_box_code_point(byte);
  return cp ? utf8_encode(*cp) : std::string();
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (auto cp = cp437_box_code_point(byte)) {
      out += utf8_encode(*cp);
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace qlx::console

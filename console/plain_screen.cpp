/*
 * Turns screen calls into a stream of lines: positions are dropped, and shown texts go through
 * line(), which ends and flushes each one. Input carries one piece of state between calls.
 * read_key notes whether its key came from something other than a terminal, and the next
 * read_line_at uses that note once.
 */
#include "console/plain_screen.h"

#include "console/screen_terminal.h"
#include "platform/terminal.h"

namespace qlx::console {

namespace {

bool only_blanks(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

PlainScreen::PlainScreen(std::FILE* out, std::FILE* err, int input_fd)
    : out_(out), err_(err), input_fd_(input_fd) {}

void PlainScreen::line(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  // Lines on both streams stay in the order they were shown.
  std::fflush(stream);
}

void PlainScreen::put_text(int, int, std::string_view text) {
  if (!only_blanks(text)) line(out_, text);
}

void PlainScreen::put_value(int, int, std::string_view text) {
  if (!only_blanks(text)) line(out_, text);
}

void PlainScreen::show_at_cursor(std::string_view text, MessageKind kind) {
  std::FILE* stream = kind == MessageKind::kFailure ? err_ : out_;
  if (is_big_string(text)) line(stream, kBigString);
  // Keeps a prompt's carriage return out of the output, so "Go\r" becomes "Go\n". The length test
  // above still counts it.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line(stream, text);
}

Input PlainScreen::read_key() {
  after_scripted_key_ = !platform::is_terminal(input_fd_);
  return input_from_key(platform::read_key(input_fd_));
}

Input PlainScreen::read_line_at(int, int) {
  Input line = platform::read_line(input_fd_);
  // The line end just after a key ends the key's line, not this answer.
  if (after_scripted_key_ && line && line->empty()) line = platform::read_line(input_fd_);
  // Only one empty line is dropped per key: after "Y", "", "AMP" this call returns "" and the next
  // returns "AMP".
  after_scripted_key_ = false;
  return line;
}

bool PlainScreen::keys_are_typed() const { return platform::is_terminal(input_fd_); }

}  // namespace qlx::console

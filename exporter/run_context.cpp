#include "exporter/run_context.h"

#include <unistd.h>

#include <cstdio>

namespace qlx::exporter {

namespace {

// A message shown at the cursor in batch mode: one line, announced by a "Big String"
// line on the same stream when it is longer than the screen's limit.
void show_at_cursor(std::FILE* stream, std::string_view text) {
  if (console::is_big_string(text)) {
    std::fwrite(console::kBigString.data(), 1, console::kBigString.size(), stream);
    std::fputc('\n', stream);
  }
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void ConsoleOut::undefined_components(const std::vector<std::string>& messages) const {
  for (const std::string& message : messages) {
    if (err) err(message);
    if (wait_key) wait_key();
  }
}

void RunContext::end_files_and_screen() {
  deck.discard();
  slots.discard_all();
  owned_screen.reset();
  screen = nullptr;
}

ConsoleOut standard_console() {
  ConsoleOut console;
  console.out = [](std::string_view text) { show_at_cursor(stdout, text); };
  console.err = [](std::string_view text) { show_at_cursor(stderr, text); };
  console.wait_key = [] {
    // Nobody can acknowledge the message when standard input is not a terminal.
    if (!isatty(STDIN_FILENO)) return;
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) < 0) return;
  };
  return console;
}

}  // namespace qlx::exporter

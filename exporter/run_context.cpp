#include "exporter/run_context.h"

#include <unistd.h>

#include <cstdio>

namespace qlx::exporter {

std::int16_t& SubcircuitTables::count_at(int cell, int slot) {
  auto c = static_cast<std::size_t>(cell < 0 ? 0 : cell);
  auto s = static_cast<std::size_t>(slot < 0 ? 0 : slot);
  if (c >= count.size()) count.resize(c + 1);
  auto& row = count[c];
  if (s >= row.size()) row.resize(s + 1, 0);
  return row[s];
}

SubcircuitPlacement& SubcircuitTables::placement(int row, int column) {
  auto r = static_cast<std::size_t>(row < 0 ? 0 : row);
  auto q = static_cast<std::size_t>(column < 0 ? 0 : column);
  if (r >= table.size()) table.resize(r + 1);
  auto& cells = table[r];
  if (q >= cells.size()) cells.resize(q + 1);
  return cells[q];
}

void SubcircuitTables::clear() {
  for (auto& row : count) std::fill(row.begin(), row.end(), 0);
  for (auto& row : table) std::fill(row.begin(), row.end(), SubcircuitPlacement{});
  defined.clear();
}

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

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

ConsoleOut standard_console() {
  ConsoleOut console;
  console.out = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  console.err = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
  console.wait_key = [] {
    // Nobody can acknowledge the message when standard input is not a terminal.
    if (!isatty(STDIN_FILENO)) return;
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) < 0) return;
  };
  return console;
}

}  // namespace qlx::exporter

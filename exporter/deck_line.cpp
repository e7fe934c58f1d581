#include "exporter/deck_line.h"

#include <fmt/format.h>

namespace qlx::exporter {

std::string format_g(float value) { return format_g(static_cast<double>(value)); }

std::string format_g(double value) {
  std::string text = fmt::format("{:.6G}", value);
  // The deck's exponent always has three digits: 1E-14 becomes 1E-014.
  std::size_t e = text.find('E');
  if (e == std::string::npos || e + 2 > text.size()) return text;
  std::size_t digits = e + 2;  // after the sign
  std::size_t count = text.size() - digits;
  if (count < 3) text.insert(digits, 3 - count, '0');
  return text;
}

std::string fold_line(std::string& buffer) {
  std::string line;
  if (buffer.size() <= kDeckLineWidth) {
    line.swap(buffer);
    buffer.clear();
    return line;
  }
  std::size_t cut = std::string::npos;
  for (std::size_t i = kDeckLineWidth - 1; i >= 1; --i) {
    if (buffer[i] == ' ') {
      cut = i;
      break;
    }
  }
  // No blank to fold at, or a fold that would not shorten the line: write it whole.
  if (cut == std::string::npos || cut <= 2) {
    line.swap(buffer);
    buffer.clear();
    return line;
  }
  line = buffer.substr(0, cut);
  // A continuation line starts with "+ " so SPICE joins it to the card above.
  buffer = "+ " + buffer.substr(cut);
  return line;
}

void write_line(RunContext& ctx) {
  ctx.io_error = 0;
  std::string line = fold_line(ctx.line_buffer);
  if (!ctx.slots.write_line(console::kDeckSlot, line)) {
    ctx.deck_write_failed = true;
    ctx.report_file_name = ctx.deck_path;
    ctx.io_error = kIoError;
  }
}

void write_whole_line(RunContext& ctx) {
  do {
    write_line(ctx);
  } while (!ctx.line_buffer.empty() && ctx.io_error == 0);
  ctx.line_buffer.clear();
}

void write_text_line(RunContext& ctx, std::string_view text) {
  ctx.line_buffer.assign(text);
  write_whole_line(ctx);
}

void append_value(RunContext& ctx, std::string_view label, float value) {
  ctx.line_buffer += label;
  ctx.line_buffer += format_g(value);
}

}  // namespace qlx::exporter

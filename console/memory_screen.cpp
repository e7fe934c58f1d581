/*
 * Simulates a text screen with a grid of cells, a cursor and a queue of scripted input. Drawing
 * calls place the cursor and pass through write, which logs the raw text, decodes it and fills
 * cells, dropping what falls outside the grid. Reads take entries from the front of the queue; a
 * typed line is echoed through the same write, so it shows up in both the cells and the log.
 */
#include "console/memory_screen.h"

#include <algorithm>

namespace qlx::console {

std::u32string utf8_decode(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b0 = static_cast<unsigned char>(text[i]);
    // Continuation bytes after the lead byte, and the lead byte's own bits.
    std::size_t extra = 0;
    char32_t cp = b0;
    // Bytes outside these three lead ranges, such as ASCII, stray continuation bytes, 0xC0 and
    // 0xC1, keep extra at 0 and are output as themselves.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      cp = b0 & 0x07;
    }
    // The whole sequence must fit in the text, so one cut off at the end is not decoded. For 0xC3
    // 0xA9 the lead leaves 3, and 3 shifted by six bits plus 0x29 gives U+00E9.
    bool valid = extra > 0 && i + extra < text.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (valid) {
      out += cp;
      i += extra + 1;
    } else {
      out += static_cast<char32_t>(b0);
      // Only the lead byte is consumed after a failed sequence; the bytes behind it are examined
      // afresh.
      ++i;
    }
  }
  return out;
}

MemoryScreen::MemoryScreen() = default;

void MemoryScreen::type_key(char key) {
  script_.push_back({Scripted::Kind::kKey, std::string(1, key)});
}

// Empty text marks the zero code, which keeps it distinct from every key made by type_key, whose
// text has one character.
void MemoryScreen::type_zero_key() { script_.push_back({Scripted::Kind::kKey, std::string()}); }

void MemoryScreen::type_line(std::string_view line) {
  script_.push_back({Scripted::Kind::kLine, std::string(line)});
}

void MemoryScreen::type_keys(std::string_view keys) {
  for (char c : keys) type_key(c);
}

MemoryScreen::Cell* MemoryScreen::at(int row, int col) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenColumns) return nullptr;
  return &cells_[row - 1][col - 1];
}

MemoryScreen::Cell MemoryScreen::cell(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenColumns) return {};
  return cells_[row - 1][col - 1];
}

std::string MemoryScreen::text_at(int row, int col, int count) const {
  std::string out;
  // Positions outside the screen read as blanks, so the result covers count cells even past the
  // right edge.
  for (int c = col; c < col + count; ++c) out += utf8_encode(cell(row, c).ch);
  return out;
}

std::string MemoryScreen::row_text(int row) const {
  int last = kScreenColumns;
  while (last >= 1 && cell(row, last).ch == U' ') --last;
  // On a blank row last has dropped to 0, and the result is an empty string.
  return text_at(row, 1, last);
}

void MemoryScreen::move_cursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void MemoryScreen::write(std::string_view text, bool inverted, MessageKind kind) {
  // Logged before the loop moves the cursor, so the entry holds the position where the text began.
  writes_.push_back({cursor_row_, cursor_col_, std::string(text), inverted, kind});
  for (char32_t ch : utf8_decode(text)) {
    if (ch == U'\r') {
      cursor_col_ = 1;
    } else if (ch == U'\n') {
      // There is no scrolling: a line feed on the bottom row stays on that row and returns to
      // column 1.
      cursor_row_ = std::min(cursor_row_ + 1, kScreenRows);
      cursor_col_ = 1;
    } else {
      // Three characters written from column 79 fill 79 and 80; the third meets column 81, where
      // at returns null, and is dropped.
      if (Cell* c = at(cursor_row_, cursor_col_)) *c = {ch, inverted};
      // Past the right edge nothing more is drawn; the cursor waits there.
      cursor_col_ = std::min(cursor_col_ + 1, kScreenColumns + 1);
    }
  }
}

void MemoryScreen::clear_screen() {
  for (auto& row : cells_) row.fill(Cell{});
  cursor_row_ = cursor_col_ = 1;
  ++clear_count_;
}

void MemoryScreen::put_text(int row, int col, std::string_view text) {
  move_cursor(row, col);
  write(text, false);
}

void MemoryScreen::put_value(int row, int col, std::string_view text) {
  move_cursor(row, col);
  write(text, true);
}

void MemoryScreen::show_at_cursor(std::string_view text, MessageKind kind) {
  // This is a separate entry in the log and moves the cursor, so the text itself continues right
  // after kBigString.
  if (is_big_string(text)) put_text(kBigStringRow, kBigStringColumn, kBigString);
  write(text, false, kind);
}

Input MemoryScreen::read_key() {
  if (script_.empty()) return std::nullopt;
  Scripted next = std::move(script_.front());
  // The entry is removed before its kind is checked, so a mismatched read uses it up and the next
  // read sees the one after it.
  script_.pop_front();
  if (next.kind != Scripted::Kind::kKey) {
    script_errors_.push_back("a key was read where the line \"" + next.text + "\" was typed");
    return std::nullopt;
  }
  return next.text;
}

Input MemoryScreen::read_line_at(int row, int col) {
  // The blank is drawn even when no input is left, and it moves the cursor on: with col 10 the
  // echo starts in column 11.
  put_text(row, col, " ");
  if (script_.empty()) return std::nullopt;
  Scripted next = std::move(script_.front());
  script_.pop_front();
  if (next.kind != Scripted::Kind::kLine) {
    script_errors_.push_back(next.text.empty() ? "a line was read where a zero-code key was typed"
                                               : "a line was read where the key \"" +
                                                     next.text + "\" was typed");
    return std::nullopt;
  }
  // The typed text is echoed; Enter takes the cursor to the start of the next row.
  write(next.text, false);
  cursor_row_ = std::min(cursor_row_ + 1, kScreenRows);
  cursor_col_ = 1;
  return next.text;
}

}  // namespace qlx::console

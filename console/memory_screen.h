// A 25 x 80 screen in memory, for tests of everything that draws on the screen:
// every cell keeps its character and whether it is shown inverted, the cursor is
// tracked, and keys and lines come from a script.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace qlx::console {

class MemoryScreen : public Screen {
 public:
  struct Cell {
    char32_t ch = U' ';  // the Unicode character shown (UTF-8 texts are decoded)
    bool inverted = false;  // shown as a value, 0 on 7
  };
  // One text as it was written, before clipping: the whole of what a caller wrote.
  struct Write {
    int row, col;
    std::string text;
    bool inverted;
    // What show_at_cursor was told the text is (put_text and put_value: kProgress).
    MessageKind kind = MessageKind::kProgress;
  };

  MemoryScreen();

  // --- The script: consumed in order by read_key / read_line_at. ---
  // A key with this character code (text of one character).
  void type_key(char key);
  // A key with a zero code (an arrow or function key).
  void type_zero_key();
  // A line typed and ended with Enter.
  void type_line(std::string_view line);
  // Several keys at once, one per character.
  void type_keys(std::string_view keys);
  std::size_t pending_input() const { return script_.size(); }
  // A read of one kind that met a scripted entry of the other kind: the read reports
  // end of input and a description is kept here.
  const std::vector<std::string>& script_errors() const { return script_errors_; }
  void set_keys_are_typed(bool typed) { keys_are_typed_ = typed; }

  // --- What the screen shows. Rows and columns are 1-based. ---
  Cell cell(int row, int col) const;
  bool inverted(int row, int col) const { return cell(row, col).inverted; }
  // The row as UTF-8, trailing blanks removed.
  std::string row_text(int row) const;
  // count cells of a row from col on, as UTF-8, blanks kept.
  std::string text_at(int row, int col, int count) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  // Every text written, in order (clear_screen empties nothing here).
  const std::vector<Write>& writes() const { return writes_; }
  int clear_count() const { return clear_count_; }

  // --- Screen ---
  void clear_screen() override;
  void put_text(int row, int col, std::string_view text) override;
  void put_value(int row, int col, std::string_view text) override;
  void show_at_cursor(std::string_view text,
                      MessageKind kind = MessageKind::kProgress) override;
  Input read_key() override;
  Input read_line_at(int row, int col) override;
  bool keys_are_typed() const override { return keys_are_typed_; }

 protected:
  void move_cursor(int row, int col) override;

 private:
  struct Scripted {
    enum class Kind { kKey, kLine } kind;
    std::string text;
  };
  // Writes at the cursor, clipping at the screen edge; the cursor follows.
  void write(std::string_view text, bool inverted,
             MessageKind kind = MessageKind::kProgress);
  Cell* at(int row, int col);

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  int cursor_row_ = 1, cursor_col_ = 1;
  std::deque<Scripted> script_;
  std::vector<std::string> script_errors_;
  std::vector<Write> writes_;
  int clear_count_ = 0;
  bool keys_are_typed_ = true;
};

// The code points of a UTF-8 text; a byte that does not start a valid sequence
// stands for itself (so a code page 437 byte stays testable as that byte).
std::u32string utf8_decode(std::string_view text);

}  // namespace qlx::console

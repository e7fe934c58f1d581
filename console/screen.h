// The text screen and keyboard of the exporter's dialog: a 25 x 80 screen addressed
// (row, column) from (1, 1), normal text 7 on 0 and shown values 0 on 7, single keys
// without echo and lines typed with echo.
//
// Three screens implement it: TerminalScreen (a real terminal, its terminfo
// sequences), PlainScreen (standard output is not a terminal, or one that cannot show
// the screen: each shown text on a line of its own) and MemoryScreen (tests: every
// cell recorded, keys and lines scripted).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/code_page.h"

namespace qlx::console {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Clearing a field writes this many blanks.
inline constexpr int kFieldWidth = 61;
// A text longer than this, shown at the cursor, is announced with kBigString at
// row 20, column 2.
inline constexpr std::size_t kBigStringLength = 100;
inline constexpr std::string_view kBigString = "Big String";
inline constexpr int kBigStringRow = 20;
inline constexpr int kBigStringColumn = 2;

// What a key or line read gives: the text, or nullopt when input has ended (no key
// or line will ever come; the dialog treats it as Q). A key is its character code as
// a one-character text, or the empty text for a key with a zero code (arrow and
// function keys).
using Input = std::optional<std::string>;

// Where a message shown at the cursor belongs when the screen is a stream of lines:
// progress and success to standard output, failures to standard error.
enum class MessageKind { kProgress, kFailure };

class Screen {
 public:
  virtual ~Screen() = default;

  // Clears the whole screen; the cursor goes to (1, 1).
  virtual void clear_screen() = 0;
  // Moves the cursor to (row, col) and writes the text in normal colours.
  virtual void put_text(int row, int col, std::string_view text) = 0;
  // Writes the text at (row, col) as a shown value (0 on 7), then back to 7 on 0.
  virtual void put_value(int row, int col, std::string_view text) = 0;
  // Writes kFieldWidth blanks at (row, col).
  virtual void clear_field(int row, int col);
  // clear_field (row, col), then put_text (row, col, text).
  void show_message(int row, int col, std::string_view text);
  // Writes the text at the cursor; a text longer than kBigStringLength first puts
  // kBigString at row 20, column 2.
  virtual void show_at_cursor(std::string_view text,
                              MessageKind kind = MessageKind::kProgress) = 0;

  // Waits for one key, without echo and without Enter.
  virtual Input read_key() = 0;
  // Moves the cursor to (row, col), then read_key.
  Input read_key_at(int row, int col);
  // Moves to (row, col), writes one blank, then reads a line with echo up to Enter;
  // the line end is not kept.
  virtual Input read_line_at(int row, int col) = 0;

  // True when a person types the keys (standard input is a terminal). Where the
  // program only waits for a message to be acknowledged, it waits only then.
  virtual bool keys_are_typed() const = 0;

 protected:
  virtual void move_cursor(int row, int col) = 0;
};

// True when show_at_cursor announces the text with kBigString.
inline bool is_big_string(std::string_view text) { return text.size() > kBigStringLength; }

// The screen for this run: TerminalScreen when standard output is a terminal that
// fits (fit_terminal, with TERM and the window's size), otherwise PlainScreen on
// standard output, standard error and standard input. A terminal that does not fit
// gets one line on standard error, "PROGRAM: why; the form is written as plain lines."
std::unique_ptr<Screen> make_screen(std::string_view program = "veldrix");

// The Unicode character of a code page 437 byte among the shades, box-drawing and
// block characters (0xB0..0xDF); nullopt for every other byte.
std::optional<char32_t> cp437_box_code_point(unsigned char byte);
// The UTF-8 text of such a byte (0xC9 gives "╔"); empty for every other byte.
std::string cp437_box_utf8(unsigned char byte);

}  // namespace qlx::console

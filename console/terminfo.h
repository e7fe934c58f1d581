// The control sequences of the form's screen, read from the terminfo entry of the
// terminal: cursor positioning, clearing, the two colour pairs (normal 7 on 0, shown
// values 0 on 7) and the terminal's own attributes. A terminal that cannot show the
// 25 x 80 screen is named with the reason, so the caller can use the plain form.
#pragma once

#include <optional>
#include <string>

namespace qlx::console {

struct TerminalFit;

class TerminalControls {
 public:
  // Moves the cursor to (row, col), counted from (1, 1).
  std::string cursor_to(int row, int col) const;
  // Clears the whole screen in the current colours; the cursor goes to (1, 1).
  const std::string& clear() const { return clear_; }
  // Normal text, 7 on 0.
  const std::string& normal() const { return normal_; }
  // Shown values, 0 on 7 (reverse video where the terminal has no colours).
  const std::string& value() const { return value_; }
  // The terminal's own attributes and colours.
  const std::string& reset() const { return reset_; }

 private:
  friend TerminalFit fit_terminal(const char* term, int rows, int columns);

  std::string cup_;  // the parameterised cursor address, as terminfo holds it
  std::string clear_, normal_, value_, reset_;
};

// The controls of a terminal, or why the form cannot be drawn on it.
struct TerminalFit {
  std::optional<TerminalControls> controls;
  // When controls is empty: what is wrong, as one clause ("TERM is not set").
  std::string reason;
};

// The terminal named term (TERM's value; nullptr or empty when TERM is not set) in a
// window of rows x columns (0 x 0 when the size is unknown, which is taken to fit).
// It fits when terminfo knows it, it can position the cursor and clear the screen, and
// the window holds 25 rows of 80 columns.
TerminalFit fit_terminal(const char* term, int rows, int columns);

}  // namespace qlx::console

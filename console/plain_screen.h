// The screen when standard output is not a terminal (output captured or piped): no
// control sequences at all. Each text the screen would show is written on a line of
// its own, in the order shown; keys and lines come from the input as bytes.
#pragma once

#include <cstdio>

#include "console/screen.h"

namespace qlx::console {

class PlainScreen : public Screen {
 public:
  // out receives the shown texts, err the failure messages shown at the cursor;
  // keys and lines are read from input_fd (a terminal there gives raw-mode keys).
  PlainScreen(std::FILE* out, std::FILE* err, int input_fd);

  // Nothing to clear on a stream of lines.
  void clear_screen() override {}
  // A text of blanks only shows nothing and writes no line.
  void put_text(int row, int col, std::string_view text) override;
  void put_value(int row, int col, std::string_view text) override;
  void clear_field(int, int) override {}
  // kBigString on a line of its own before a long text, on the text's stream. A
  // message that ends in a carriage return (a prompt that waits for Enter) is
  // written as one line.
  void show_at_cursor(std::string_view text,
                      MessageKind kind = MessageKind::kProgress) override;
  // End of input is reported as nullopt. Input that is not a terminal gives one key
  // per byte with the line ends between keys skipped.
  Input read_key() override;
  // The input is not echoed: it is not part of what the screen shows. A line read
  // takes the rest of a line; when a key read from such input stood alone on its
  // line, that line's end belongs to the key and the answer is the next line, so a
  // script may give one answer per line ("Y", "", "AMP", "3", "1").
  Input read_line_at(int row, int col) override;
  bool keys_are_typed() const override;

 protected:
  void move_cursor(int, int) override {}

 private:
  void line(std::FILE* stream, std::string_view text);

  std::FILE* out_;
  std::FILE* err_;
  int input_fd_;
  bool after_scripted_key_ = false;  // the last read was a key from input that is not a terminal
};

}  // namespace qlx::console

// Reading the suite's comma-separated text files field by field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qlx::console {

// A text already loaded with uniform line ends ('\n', see platform::normalize_text).
// Reading past the end is not an error: every further field and line is empty and
// every number is 0.
class TextReader {
 public:
  TextReader() = default;
  explicit TextReader(std::string text) : text_(std::move(text)) {}

  // Characters up to a comma, a line end or the end of the text, none of which is
  // kept. Returns -1 when nothing was read because the text had ended, else 0.
  int read_field(std::string& destination);
  // read_field, then the decimal conversion of parse_number.
  int read_number(short& destination);
  // Characters up to a line end or the end; commas are kept. Same result as read_field.
  int read_line(std::string& destination);
  // read_field with the field dropped.
  int skip_field();

  bool at_end() const { return pos_ >= text_.size(); }

 private:
  // The text up to the next separator (a comma or a line end, or a line end only),
  // which is passed.
  std::string_view next(bool commas_end);

  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace qlx::console

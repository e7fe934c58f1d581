/*
 * Cuts text into pieces by moving one position through it: next returns the characters up to a
 * separator and steps over it, while the callers test for the end first and then copy, convert or
 * drop the piece.
 */
#include "console/field_input.h"

#include "console/text.h"

namespace qlx::console {

std::string_view TextReader::next(bool commas_end) {
  const std::size_t start = pos_;
  std::size_t end = start;
  while (end < text_.size() && text_[end] != '\n' && (!commas_end || text_[end] != ',')) ++end;
  // Reading "A,,B" gives "A", an empty field and "B"; after "A," the position is already at the
  // end, so no further empty field is reported.
  pos_ = end < text_.size() ? end + 1 : end;  // the separator is read too, not kept
  return std::string_view(text_).substr(start, end - start);
}

int TextReader::read_field(std::string& destination) {
  destination.clear();
  if (pos_ >= text_.size()) return -1;
  destination.assign(next(true));
  return 0;
}

int TextReader::read_number(short& destination) {
  // The field is converted where it stands.
  if (pos_ >= text_.size()) {
    destination = parse_number(std::string_view());
    return -1;
  }
  destination = parse_number(next(true));
  return 0;
}

int TextReader::read_line(std::string& destination) {
  destination.clear();
  if (pos_ >= text_.size()) return -1;
  destination.assign(next(false));
  return 0;
}

int TextReader::skip_field() {
  if (pos_ >= text_.size()) return -1;
  (void)next(true);
  return 0;
}

}  // namespace qlx::console

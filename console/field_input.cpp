#include "console/field_input.h"

#include "console/text.h"

namespace qlx::console {

int TextReader::read_field(std::string& destination) {
  destination.clear();
  if (pos_ >= text_.size()) return -1;
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == ',' || c == '\n') break;
    destination += c;
  }
  return 0;
}

int TextReader::read_number(short& destination) {
  std::string field;
  int result = read_field(field);
  destination = parse_number(field);
  return result;
}

int TextReader::read_line(std::string& destination) {
  destination.clear();
  if (pos_ >= text_.size()) return -1;
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == '\n') break;
    destination += c;
  }
  return 0;
}

int TextReader::skip_field() {
  std::string scratch;
  return read_field(scratch);
}

}  // namespace qlx::console

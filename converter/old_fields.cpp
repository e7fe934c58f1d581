#include "converter/old_fields.h"

#include <algorithm>

#include <fmt/format.h>

namespace qlx::converter {

void OldFieldReader::skip_blanks() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
}

std::size_t OldFieldReader::line() const { return line_at(pos_); }

std::size_t OldFieldReader::line_at(std::size_t position) const {
  std::size_t end = std::min(position, text_.size());
  return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
}

// The fields are scanned over the text's characters through pointers: a record's five
// fields are read for each of the many records of a circuit.
FieldStatus OldFieldReader::read_text(std::string& destination) {
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* p = begin + pos_;
  while (p < end && *p == ' ') ++p;
  if (p == end) {
    destination.clear();
    pos_ = static_cast<std::size_t>(p - begin);
    error_ = fmt::format("premature end of file at line {}", line());
    return FieldStatus::kEnd;
  }
  if (*p == '"') {
    // An empty quoted field ("" and its comma), as every wire piece has, is passed at
    // once. The reads stay within the text and its closing zero byte: each follows a
    // character that is not that zero.
    if (p[1] == '"' && p[2] == ',') {
      destination.clear();
      pos_ = static_cast<std::size_t>(p + 3 - begin);
      return FieldStatus::kOk;
    }
    const char* const start = ++p;
    while (p < end && *p != '"' && *p != '\n') ++p;
    destination.assign(start, p);
    if (p < end && *p == '"') {
      // Anything from the closing quote to the next separator is dropped.
      ++p;
      while (p < end && *p != ',' && *p != '\n') ++p;
    }
    // The separator (or the line end that closed an unclosed quote) goes with the field.
    pos_ = static_cast<std::size_t>((p < end ? p + 1 : p) - begin);
    return FieldStatus::kOk;
  }
  const char* const start = p;
  while (p < end && *p != ',' && *p != '\n') ++p;
  destination.assign(start, p);
  pos_ = static_cast<std::size_t>((p < end ? p + 1 : p) - begin);
  return FieldStatus::kOk;
}

FieldStatus OldFieldReader::read_number_by_rule(std::int16_t& destination) {
  destination = 0;
  skip_blanks();
  if (pos_ >= text_.size()) {
    error_ = fmt::format("premature end of file at line {}", line());
    return FieldStatus::kEnd;
  }
  // The field is read where it stands, in one pass: an optional sign, decimal digits
  // (from_chars alone would accept "12AB"), then the separator. The line is counted
  // only for a message, as counting it for every number would make reading a circuit
  // quadratic in its size.
  // The text ends in the zero byte every std::string keeps after its characters, so the
  // digit loop needs no end test; a zero byte inside the text is told from that one by
  // its place.
  const char* const begin = text_.data();
  const char* const end_of_text = begin + text_.size();
  const char* const field = begin + pos_;
  const char* p = field;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* const digits = p;
  int value = 0;
  for (; static_cast<unsigned char>(*p - '0') < 10; ++p) {
    if (value <= 32768) value = value * 10 + (*p - '0');
  }
  const char* const digits_end = p;
  for (;; ++p) {
    const char c = *p;
    if (c == ',' || c == '\n' || c == ' ' || (c == '\0' && p == end_of_text)) break;
  }
  const char* const field_end = p;
  if (*p == ' ') {
    // Blanks after the digits belong to the separator that follows them.
    while (*p == ' ') ++p;
    if (*p == ',' || *p == '\n') ++p;
  } else if (p < end_of_text) {
    ++p;
  }
  pos_ = static_cast<std::size_t>(p - begin);
  if (negative) value = -value;
  if (digits_end == digits || field_end != digits_end || value < -32768 || value > 32767) {
    const std::size_t field_start = static_cast<std::size_t>(field - begin);
    const std::string_view text(field, static_cast<std::size_t>(field_end - field));
    error_ = fmt::format("malformed number \"{}\" at line {}", text, line_at(field_start));
    return FieldStatus::kMalformed;
  }
  destination = static_cast<std::int16_t>(value);
  return FieldStatus::kOk;
}

}  // namespace qlx::converter

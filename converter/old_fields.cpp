#include "converter/old_fields.h"

#include <algorithm>

#include <fmt/format.h>

namespace qlx::converter {

void OldFieldReader::skip_blanks() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
}

// Drops characters up to the next comma or line end and the separator itself.
void OldFieldReader::skip_to_separator() {
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == ',' || c == '\n') return;
  }
}

std::size_t OldFieldReader::line() const { return line_at(pos_); }

std::size_t OldFieldReader::line_at(std::size_t position) const {
  std::size_t end = std::min(position, text_.size());
  return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
}

FieldStatus OldFieldReader::read_text(std::string& destination) {
  destination.clear();
  skip_blanks();
  if (pos_ >= text_.size()) {
    error_ = fmt::format("premature end of file at line {}", line());
    return FieldStatus::kEnd;
  }
  // The field is found first and copied once.
  std::string_view rest = std::string_view(text_).substr(pos_);
  if (rest.front() == '"') {
    std::size_t end = rest.find_first_of("\"\n", 1);
    if (end == std::string_view::npos) end = rest.size();
    destination.assign(rest.substr(1, end - 1));
    pos_ += end;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      skip_to_separator();
    } else if (pos_ < text_.size()) {
      ++pos_;  // the line end that closed an unclosed quote
    }
    return FieldStatus::kOk;
  }
  std::size_t end = rest.find_first_of(",\n");
  if (end == std::string_view::npos) end = rest.size();
  destination.assign(rest.substr(0, end));
  pos_ += std::min(end + 1, rest.size());
  return FieldStatus::kOk;
}

FieldStatus OldFieldReader::read_number(std::int16_t& destination) {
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
  const std::size_t field_start = pos_;
  const std::size_t size = text_.size();
  std::size_t i = pos_;
  bool negative = false;
  if (text_[i] == '+' || text_[i] == '-') negative = text_[i++] == '-';
  const std::size_t digits_start = i;
  long value = 0;
  for (; i < size && text_[i] >= '0' && text_[i] <= '9'; ++i) {
    if (value <= 32768) value = value * 10 + (text_[i] - '0');
  }
  const bool all_digits = i > digits_start;
  std::size_t end = i;
  while (end < size && text_[end] != ',' && text_[end] != '\n' && text_[end] != ' ') ++end;
  pos_ = end;
  if (pos_ < size && text_[pos_] == ' ') {
    // Blanks after the digits belong to the separator that follows them.
    skip_blanks();
    if (pos_ < size && (text_[pos_] == ',' || text_[pos_] == '\n')) ++pos_;
  } else if (pos_ < size) {
    ++pos_;
  }
  if (negative) value = -value;
  if (!all_digits || end != i || value < -32768 || value > 32767) {
    const std::string_view field = std::string_view(text_).substr(field_start, end - field_start);
    error_ = fmt::format("malformed number \"{}\" at line {}", field, line_at(field_start));
    return FieldStatus::kMalformed;
  }
  destination = static_cast<std::int16_t>(value);
  return FieldStatus::kOk;
}

}  // namespace qlx::converter

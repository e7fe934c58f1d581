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

std::size_t OldFieldReader::line() const {
  std::size_t end = std::min(pos_, text_.size());
  return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + end, '\n'));
}

FieldStatus OldFieldReader::read_text(std::string& destination) {
  destination.clear();
  skip_blanks();
  if (pos_ >= text_.size()) {
    error_ = fmt::format("premature end of file at line {}", line());
    return FieldStatus::kEnd;
  }
  if (text_[pos_] == '"') {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') {
      destination += text_[pos_++];
    }
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      skip_to_separator();
    } else if (pos_ < text_.size()) {
      ++pos_;  // the line end that closed an unclosed quote
    }
    return FieldStatus::kOk;
  }
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == ',' || c == '\n') break;
    destination += c;
  }
  return FieldStatus::kOk;
}

FieldStatus OldFieldReader::read_number(std::int16_t& destination) {
  destination = 0;
  skip_blanks();
  if (pos_ >= text_.size()) {
    error_ = fmt::format("premature end of file at line {}", line());
    return FieldStatus::kEnd;
  }
  std::size_t at_line = line();
  std::string field;
  bool ended_at_blank = false;
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == ',' || c == '\n') {
      ++pos_;
      break;
    }
    if (c == ' ') {
      ended_at_blank = true;
      break;
    }
    field += c;
    ++pos_;
  }
  if (ended_at_blank) {
    // Blanks after the digits belong to the separator that follows them.
    skip_blanks();
    if (pos_ < text_.size() && (text_[pos_] == ',' || text_[pos_] == '\n')) ++pos_;
  }
  // Optional sign, then decimal digits only; from_chars alone would accept "12AB".
  std::string_view digits = field;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  bool all_digits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  long value = 0;
  if (all_digits) {
    for (char c : digits) {
      value = value * 10 + (c - '0');
      if (value > 32768) break;
    }
    if (negative) value = -value;
  }
  if (!all_digits || value < -32768 || value > 32767) {
    error_ = fmt::format("malformed number \"{}\" at line {}", field, at_line);
    return FieldStatus::kMalformed;
  }
  destination = static_cast<std::int16_t>(value);
  return FieldStatus::kOk;
}

}  // namespace qlx::converter

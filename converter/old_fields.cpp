#include "converter/old_fields.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/files.h"

namespace qlx::converter {

// The first character at or after p, before `end`, that the scan of `kind` stops at;
// `end` when there is none.
const char* OldFieldReader::scan_to(const char* p, const char* end, unsigned char kind) {
  for (;;) {
    while ((kSeparators[static_cast<unsigned char>(*p)] & kind) == 0) ++p;
    if (*p != '\0' || p >= end) return p;
    ++p;  // a zero byte inside the text
  }
}

OldFieldReader::OldFieldReader(std::string text) : text_(std::move(text)) {
  platform::end_at_ctrl_z(text_);
  begin_ = text_.data();
  end_ = begin_ + text_.size();
  p_ = begin_;
}

std::size_t OldFieldReader::line_at(const char* position) const {
  const char* const end = std::min(position, end_);
  // Each LF ends a line, and each CR that no LF follows.
  std::size_t line = 1;
  for (const char* p = begin_; p < end; ++p) {
    line += *p == '\n' || (*p == '\r' && p[1] != '\n');
  }
  return line;
}

FieldStatus OldFieldReader::premature_end() {
  error_ = fmt::format("premature end of file at line {}", line_at(p_));
  return FieldStatus::kEnd;
}

FieldStatus OldFieldReader::read_text_view(std::string_view& destination) {
  const char* p = p_;
  while (*p == ' ') ++p;
  if (p >= end_) {
    destination = {};
    p_ = end_;
    return premature_end();
  }
  const char* start = p;
  if (*p == '"') {
    // An empty quoted field ("" and its comma), as every wire piece has, is passed at
    // once. The reads stay within the text and its closing zero byte: each follows a
    // character that is not that zero.
    if (p[1] == '"' && p[2] == ',') {
      destination = {};
      p_ = p + 3;
      return FieldStatus::kOk;
    }
    start = ++p;
    p = scan_to(p, end_, kEndsQuoted);
    destination = std::string_view(start, static_cast<std::size_t>(p - start));
    // Anything from the closing quote to the next separator is dropped.
    if (*p == '"') p = scan_to(p + 1, end_, kEndsUnquoted);
  } else {
    p = scan_to(p, end_, kEndsUnquoted);
    destination = std::string_view(start, static_cast<std::size_t>(p - start));
  }
  // The separator (or the line end that closed an unclosed quote) goes with the field.
  p_ = p < end_ ? past_separator(p) : end_;
  return FieldStatus::kOk;
}

FieldStatus OldFieldReader::read_number_by_rule(std::int16_t& destination) {
  destination = 0;
  while (*p_ == ' ') ++p_;
  if (p_ >= end_) {
    p_ = end_;
    return premature_end();
  }
  // The field is read where it stands, in one pass: an optional sign, decimal digits
  // (from_chars alone would accept "12AB"), then the separator. The line is counted
  // only for a message, as counting it for every number would make reading a circuit
  // quadratic in its size.
  // The text ends in the zero byte every std::string keeps after its characters, so the
  // digit loop needs no end test; a zero byte inside the text is told from that one by
  // its place.
  const char* const field = p_;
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
    if (c == ',' || c == '\n' || c == '\r' || c == ' ' || (c == '\0' && p == end_)) break;
  }
  const char* const field_end = p;
  if (*p == ' ') {
    // Blanks after the digits belong to the separator that follows them.
    while (*p == ' ') ++p;
    if (*p == ',' || *p == '\n' || *p == '\r') p = past_separator(p);
  } else if (p < end_) {
    p = past_separator(p);
  }
  p_ = p;
  if (negative) value = -value;
  if (digits_end == digits || field_end != digits_end || value < -32768 || value > 32767) {
    const std::string_view text(field, static_cast<std::size_t>(field_end - field));
    error_ = fmt::format("malformed number \"{}\" at line {}", text, line_at(field));
    return FieldStatus::kMalformed;
  }
  destination = static_cast<std::int16_t>(value);
  return FieldStatus::kOk;
}

}  // namespace qlx::converter

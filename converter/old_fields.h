// The field syntax of the old circuit file: fields separated by commas or line ends,
// leading blanks skipped; text fields may be quoted, number fields are decimal 16-bit
// integers that also end at a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlx::converter {

enum class FieldStatus { kOk, kEnd, kMalformed };

class OldFieldReader {
 public:
  // The text already has uniform line ends ('\n', platform::normalize_text).
  explicit OldFieldReader(std::string text) : text_(std::move(text)) {}

  // A text field. Unquoted: up to the next comma or line end, inner and trailing
  // blanks kept. Quoted: up to the closing quote (commas included; an unclosed quote
  // ends at the line end); anything from the closing quote to the next separator is
  // dropped. kEnd when the file had already ended.
  FieldStatus read_text(std::string& destination);

  // A number field: optional sign and decimal digits in -32768..32767, ending at a
  // comma, a blank or a line end. Empty or anything else is kMalformed.
  FieldStatus read_number(std::int16_t& destination) {
    // Most fields are plain: an optional minus, digits and a comma or line end. Those
    // are read here; anything else (blanks, a plus, a value out of range, the end of
    // the text) is read again by the full rule.
    const char* const begin = text_.data();
    const char* p = begin + pos_;
    const bool negative = *p == '-';
    if (negative) ++p;
    unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit < 10) {
      // Digits are taken while the value can stay within 32769; a longer field stops
      // at a digit and goes to the full rule.
      int value = 0;
      do {
        value = value * 10 + static_cast<int>(digit);
        digit = static_cast<unsigned char>(*++p) - unsigned{'0'};
      } while (digit < 10 && value <= 3276);
      if ((*p == ',' || *p == '\n') && value <= 32767 + static_cast<int>(negative)) {
        destination = static_cast<std::int16_t>(negative ? -value : value);
        pos_ = static_cast<std::size_t>(p + 1 - begin);
        return FieldStatus::kOk;
      }
    }
    return read_number_by_rule(destination);
  }

  // What the last failure was, with the line it happened on, for the console.
  const std::string& error() const { return error_; }

 private:
  FieldStatus read_number_by_rule(std::int16_t& destination);
  void skip_blanks();
  std::size_t line() const;
  std::size_t line_at(std::size_t position) const;

  std::string text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace qlx::converter

// The field syntax of the old circuit file: fields separated by commas or line ends,
// leading blanks skipped; text fields may be quoted, number fields are decimal 16-bit
// integers that also end at a blank.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qlx::converter {

enum class FieldStatus { kOk, kEnd, kMalformed };

class OldFieldReader {
 public:
  // The text already has uniform line ends ('\n', platform::normalize_text).
  explicit OldFieldReader(std::string text)
      : text_(std::move(text)), begin_(text_.data()), end_(begin_ + text_.size()), p_(begin_) {}
  // The reader points into its own text: it stays where it was made.
  OldFieldReader(const OldFieldReader&) = delete;
  OldFieldReader& operator=(const OldFieldReader&) = delete;

  // A text field. Unquoted: up to the next comma or line end, inner and trailing
  // blanks kept. Quoted: up to the closing quote (commas included; an unclosed quote
  // ends at the line end); anything from the closing quote to the next separator is
  // dropped. kEnd when the file had already ended.
  FieldStatus read_text(std::string& destination) {
    std::string_view field;
    const FieldStatus status = read_text_view(field);
    destination.assign(field);
    return status;
  }

  // The same field as a view into the reader's text, valid while the reader lives; no
  // copy is made (most records' texts are decided on before anything keeps them).
  FieldStatus read_text_view(std::string_view& destination);

  // A number field: optional sign and decimal digits in -32768..32767, ending at a
  // comma, a blank or a line end. Empty or anything else is kMalformed.
  FieldStatus read_number(std::int16_t& destination) {
    // Most fields are plain: an optional minus, one to five digits and a comma or line
    // end, with eight characters or more left in the text. Those are read here, eight
    // characters at once; anything else (blanks, a plus, a value out of range, a field
    // near the end of the text) is read again by the full rule.
    const char* p = p_;
    const bool negative = *p == '-';
    p += negative;
    if (end_ - p >= 8) {
      // Each character less '0': a digit gives a byte 0..9. A borrow or carry between
      // the bytes starts only at a byte that is no digit and runs towards the later
      // ones, so the bytes up to the first non-digit are exact.
      const std::uint64_t t = eight_characters(p) - 0x3030303030303030u;
      const std::uint64_t non_digits = ((t + 0x7676767676767676u) | t) & 0x8080808080808080u;
      const auto digits = static_cast<unsigned>(std::countr_zero(non_digits)) / 8;  // 8 when none
      const char next = p[digits];  // within the text or its closing zero byte
      if (digits - 1 < 5 && (next == ',' || next == '\n')) {
        const unsigned value = value_of_digits(t, digits);
        if (value <= 32767u + negative) {
          destination = static_cast<std::int16_t>(negative ? 0 - static_cast<int>(value) : static_cast<int>(value));
          p_ = p + digits + 1;
          return FieldStatus::kOk;
        }
      }
    }
    return read_number_by_rule(destination);
  }

  // What the last failure was, with the line it happened on, for the console.
  const std::string& error() const { return error_; }

 private:
  // The eight characters from p as one word, the first in the lowest byte.
  static std::uint64_t eight_characters(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      std::uint64_t swapped = 0;
      for (int i = 0; i < 8; ++i) swapped = swapped << 8 | ((word >> (8 * i)) & 0xFF);
      word = swapped;
    }
    return word;
  }
  // The value of the first `count` (1..8) digit bytes of t, the first the most
  // significant: they are moved to the top of the word, zero bytes before them, and
  // joined in pairs, fours and eights.
  static unsigned value_of_digits(std::uint64_t t, unsigned count) {
    std::uint64_t v = t << (64 - 8 * count);
    v = (v * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FFu;
    v = (v * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFFu;
    return static_cast<unsigned>((v * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32);
  }
  FieldStatus read_number_by_rule(std::int16_t& destination);
  FieldStatus premature_end();
  std::size_t line_at(const char* position) const;

  std::string text_;
  const char* begin_;
  const char* end_;
  const char* p_;  // the next field
  std::string error_;
};

}  // namespace qlx::converter

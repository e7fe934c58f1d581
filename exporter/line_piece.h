// A short run of a deck line (an element name and its node numbers, "  3  0 ") put
// together in a fixed buffer and appended to the line at once, so that each blank and
// number is not an append of its own.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qlx::exporter {

// The two digits of every number 0..99, "00" to "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of the number so that they end just before `end`, two at a
// time from a table of pairs; returns where they start.
inline char* write_digits_before(char* end, unsigned number) {
  while (number >= 100) {
    const char* pair = kDigitPairs + 2 * (number % 100);
    number /= 100;
    *--end = pair[1];
    *--end = pair[0];
  }
  if (number >= 10) {
    *--end = kDigitPairs[2 * number + 1];
    *--end = kDigitPairs[2 * number];
  } else {
    *--end = static_cast<char>('0' + number);
  }
  return end;
}

// Copies the text (an element name, mostly short) to `out`, which has room for the
// text and for kShortCopy bytes at least. A short text goes in one fixed-width store:
// a string keeps room for capacity() + 1 bytes (its text and the terminator), so when
// that is 16 or more, 16 bytes may be read from its data; those past the text are
// copied but not counted. Returns the end of the text at `out`.
inline constexpr std::size_t kShortCopy = 16;
inline char* copy_short_text(char* out, const std::string& text) {
  if (text.size() <= kShortCopy && text.capacity() + 1 >= kShortCopy) {
    std::memcpy(out, text.data(), kShortCopy);
  } else {
    std::memcpy(out, text.data(), text.size());
  }
  return out + text.size();
}

class LinePiece {
 public:
  static constexpr std::size_t kCapacity = 96;

  // For the blanks and short fixed texts between numbers; a piece holds a few numbers
  // and their separators, never a name or a value text of the circuit.
  // Each function counts in a local size and stores it once: a store through a char
  // may alias the member, so a member counted char by char is reloaded after each one.
  LinePiece& add(std::string_view text) {
    // The texts are a few characters: copied one by one, without a call.
    std::size_t size = size_;
    const std::size_t n = text.size() < kCapacity - size ? text.size() : kCapacity - size;
    for (std::size_t k = 0; k < n; ++k) text_[size++] = text[k];
    size_ = size;
    return *this;
  }
  LinePiece& add(char ch) {
    if (size_ < kCapacity) text_[size_++] = ch;
    return *this;
  }
  // The decimal text of the number, as append_int (deck.h) writes it.
  LinePiece& add_number(long value) {
    // Node numbers and name counters are mostly below 1000: their digits directly.
    std::size_t size = size_;
    if (value >= 0 && value < 1000 && kCapacity - size >= 3) {
      const auto v = static_cast<unsigned>(value);
      if (v < 10) {
        text_[size++] = static_cast<char>('0' + v);
      } else {
        // The last two digits from the table of pairs "00".."99".
        if (v >= 100) text_[size++] = static_cast<char>('0' + v / 100);
        const char* pair = kDigitPairs + 2 * (v % 100);
        text_[size] = pair[0];
        text_[size + 1] = pair[1];
        size += 2;
      }
      size_ = size;
      return *this;
    }
    const auto [end, error] = std::to_chars(text_ + size, text_ + kCapacity, value);
    if (error == std::errc()) size_ = static_cast<std::size_t>(end - text_);
    return *this;
  }
  std::string_view view() const { return {text_, size_}; }
  void append_to(std::string& out) const { out.append(text_, size_); }

 private:
  char text_[kCapacity];
  std::size_t size_ = 0;
};

}  // namespace qlx::exporter

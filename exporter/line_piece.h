// A short run of a deck line (an element name and its node numbers, "  3  0 ") put
// together in a fixed buffer and appended to the line at once, so that each blank and
// number is not an append of its own.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace qlx::exporter {

class LinePiece {
 public:
  static constexpr std::size_t kCapacity = 96;

  // For the blanks and short fixed texts between numbers; a piece holds a few numbers
  // and their separators, never a name or a value text of the circuit.
  LinePiece& add(std::string_view text) {
    const std::size_t n = text.size() < kCapacity - size_ ? text.size() : kCapacity - size_;
    text.copy(text_ + size_, n);
    size_ += n;
    return *this;
  }
  LinePiece& add(char ch) {
    if (size_ < kCapacity) text_[size_++] = ch;
    return *this;
  }
  // The decimal text of the number, as append_int (deck.h) writes it.
  LinePiece& add_number(long value) {
    // Node numbers and name counters are mostly below 1000: their digits directly.
    if (value >= 0 && value < 1000 && kCapacity - size_ >= 3) {
      const auto v = static_cast<int>(value);
      if (v >= 100) text_[size_++] = static_cast<char>('0' + v / 100);
      if (v >= 10) text_[size_++] = static_cast<char>('0' + v / 10 % 10);
      text_[size_++] = static_cast<char>('0' + v % 10);
      return *this;
    }
    const auto [end, error] = std::to_chars(text_ + size_, text_ + kCapacity, value);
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

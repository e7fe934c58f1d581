// A short run of a deck line (an element name and its node numbers, "  3  0 ") put
// together in a fixed buffer and appended to the line at once, so that each blank and
// number is not an append of its own.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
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

// Copies n bytes without a call: a text of up to 16 bytes in two overlapping loads and
// stores of a fixed width (of 8, 4 or 1 bytes), a longer one by memcpy.
[[gnu::always_inline]] inline void copy_small(char* out, const char* from, std::size_t n) {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(out, from, n);
      return;
    }
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n > 0) {
    out[0] = from[0];
    out[n / 2] = from[n / 2];
    out[n - 1] = from[n - 1];
  }
}

// A deck line put together in a fixed buffer and stored into its line at once: each
// piece (a name, a node list, a value text) is a few fixed-width stores, where an append
// to the line is a call with its checks. The line is emptied when the text is started;
// what does not fit the buffer goes to the line first, so any length is kept whole.
// Nothing else may change the line until finish() has put the text there.
class LineText {
 public:
  static constexpr std::size_t kCapacity = 256;

  explicit LineText(std::string& line) : line_(line) { line_.clear(); }
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;

  [[gnu::always_inline]] LineText& add(std::string_view text) {
    if (text.size() > kCapacity - size_) return add_long(text);
    copy_small(text_ + size_, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  [[gnu::always_inline]] LineText& add(char ch) {
    if (size_ == kCapacity) spill();
    text_[size_++] = ch;
    return *this;
  }
  // Room for `n` bytes (at most kCapacity) at the end of the text, to be written there
  // and taken in with end_at.
  char* room(std::size_t n) {
    if (n > kCapacity - size_) spill();
    return text_ + size_;
  }
  void end_at(const char* end) { size_ = static_cast<std::size_t>(end - text_); }
  // Whether the whole text is still in the buffer (none of it was put in the line), and
  // the buffer: kCapacity bytes may be read from data(), those past size() unset.
  bool in_buffer() const { return line_.empty(); }
  const char* data() const { return text_; }
  std::size_t size() const { return size_; }
  // Puts the text in the line.
  void finish() {
    line_.append(text_, size_);
    size_ = 0;
  }

 private:
  void spill() {
    line_.append(text_, size_);
    size_ = 0;
  }
  LineText& add_long(std::string_view text) {
    spill();
    if (text.size() > kCapacity) {
      line_.append(text);
    } else {
      copy_small(text_, text.data(), text.size());
      size_ = text.size();
    }
    return *this;
  }

  std::string& line_;
  std::size_t size_ = 0;
  char text_[kCapacity];
};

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

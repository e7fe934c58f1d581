// Small text operations with 1-based positions, used to cut and trim fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qlx::console {

// count characters from 1-based position start; empty when start < 1, count < 0 or
// start lies beyond the end; count is cut at the end of the source.
std::string middle(std::string_view source, long start, long count);
std::string left(std::string_view source, long count);
// middle(source, length - count + 1, count): a count above the length gives "".
std::string right(std::string_view source, long count);
// Everything from position start on.
std::string from(std::string_view source, long start);
// Only blanks (character 32) are trimmed; tabs are ordinary characters.
std::string trim_leading(std::string_view source);
std::string trim_trailing(std::string_view source);
std::string trim(std::string_view source);
// The same as trim, as a view into the source.
std::string_view trim_view(std::string_view source);
// 1-based position of the first occurrence, 0 when absent, 1 for an empty pattern.
long position(std::string_view text, std::string_view pattern);
// The text before its first '.', or the whole text.
std::string cut_at_dot(std::string_view text);
// The largest whole number not above the value.
double round_down(double value);
// ASCII upper case.
std::string to_upper(std::string_view text);
// Decimal conversion of the field readers: leading blanks skipped, optional sign,
// digits up to the first other character, no digits gives 0; the result wraps to
// 16 bits as the stored word would.
short parse_number(std::string_view text);

// parse_number's conversion of the characters from `p` up to `end`, read where they
// stand: the number is stored in `value` and the first character after it is
// returned. A reader converts a field in place with it, since no blank, sign or digit
// ends a field.
inline const char* scan_number(const char* p, const char* end, short& value) {
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Kept modulo 2^32, whose low 16 bits are those of the number modulo 2^16.
  unsigned n = 0;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    n = n * 10u + digit;
  }
  value = static_cast<short>(static_cast<unsigned short>(negative ? 0u - n : n));
  return p;
}

// A text of up to three parts separated by "/": 1K/x/100 gives 1K, x and 100; 1K gives
// 1K and two empty parts. Text after a third "/" is not part of any part. `count` is
// the number of parts the text has (1..3; an empty text has one, empty).
struct SlashParts {
  std::string part1;
  std::string part2;
  std::string part3;
  std::size_t count = 0;
};
SlashParts slash_split(std::string_view text);
// The same three parts as views into the text, for callers that only copy them on.
struct SlashViews {
  std::string_view part1;
  std::string_view part2;
  std::string_view part3;
};
SlashViews slash_views(std::string_view text);

}  // namespace qlx::console

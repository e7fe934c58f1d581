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

}  // namespace qlx::console

/*
 * Parses the number at the start of a text and ignores the rest. The blanks, sign and digits are
 * split off first, and both conversions build on that split: the integer one accumulates the
 * digits itself, while the floating one extends the range over a fraction and exponent and hands a
 * cleaned copy to std::from_chars. The sign is applied last in both.
 */
#include "console/leading_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qlx::console {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// E, or D as in a double-precision constant; the element lines read values the same way.
bool is_exponent_marker(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

std::size_t skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Returns i unchanged when no digit stands there, which is how callers notice an absent fraction
// or exponent.
std::size_t skip_digits(std::string_view text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

}  // namespace

IntegerText leading_integer_text(std::string_view text) {
  std::size_t i = skip_blanks(text);
  IntegerText parts;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    parts.negative = text[i] == '-';
    ++i;
  }
  parts.digits = text.substr(i, skip_digits(text, i) - i);
  return parts;
}

double leading_double(std::string_view text) {
  // The integer part is read as leading_integer reads it.
  const IntegerText integer = leading_integer_text(text);
  const bool negative = integer.negative;
  // The digits are a view into text even when empty, so the pointer difference gives the place
  // just after the blanks and sign.
  const auto int_begin = static_cast<std::size_t>(integer.digits.data() - text.data());
  std::size_t i = int_begin + integer.digits.size();
  bool any_digit = !integer.digits.empty();
  if (i < text.size() && text[i] == '.') {
    const std::size_t frac_begin = i + 1;
    const std::size_t frac_end = skip_digits(text, frac_begin);
    // A point counts when digits stand on at least one side: "5." and ".5" are numbers, a lone "."
    // is not.
    if (frac_end > frac_begin || any_digit) {
      any_digit = any_digit || frac_end > frac_begin;
      i = frac_end;
    }
  }
  if (!any_digit) return 0.0;
  bool exponent_up = true;
  if (i < text.size() && is_exponent_marker(text[i])) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exp_negative = text[j] == '-';
      ++j;
    }
    const std::size_t exp_end = skip_digits(text, j);
    if (exp_end > j) {  // an exponent marker without digits is not part of the number
      i = exp_end;
      exponent_up = !exp_negative;
    }
  }
  // from_chars takes no leading '+'; the sign is applied afterwards.
  std::string number(text.substr(int_begin, i - int_begin));
  // from_chars knows only E as the exponent marker, so "1D3" is converted as "1E3".
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'E';
  if (!number.empty() && number[0] == '.') number.insert(number.begin(), '0');
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // Overflow and underflow give the same error and leave value untouched, so the exponent's sign
  // tells them apart: "1E400" becomes infinity, "1E-400" becomes 0.
  if (result.ec == std::errc::result_out_of_range)
    value = exponent_up ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

long leading_integer(std::string_view text) {
  const IntegerText parts = leading_integer_text(text);
  const long limit = std::numeric_limits<long>::max();
  long value = 0;
  for (char c : parts.digits) {
    const int digit = c - '0';
    // Tests for overflow before multiplying. With a limit of 9223372036854775807, the value
    // 922337203685477580 still accepts a 7 but saturates on an 8; once at the limit, further
    // digits leave it there.
    if (value > (limit - digit) / 10) {
      value = limit;
      continue;
    }
    value = value * 10 + digit;
  }
  return parts.negative ? -value : value;
}

}  // namespace qlx::console

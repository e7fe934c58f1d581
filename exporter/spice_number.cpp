#include "exporter/spice_number.h"

#include <array>
#include <cstddef>
#include <string>

#include "console/leading_number.h"
#include "platform/dos_path.h"

namespace qlx::exporter {
namespace {

struct ScaleFactor {
  std::string_view letters;
  int power = 0;  // the factor is 10 to this power, unless it is MIL
};

// MEG and MIL come before M, so that M alone is milli only when neither follows.
constexpr std::array<ScaleFactor, 10> kScaleFactors = {{
    {"MEG", 6}, {"MIL", 0}, {"T", 12}, {"G", 9}, {"K", 3},
    {"M", -3}, {"U", -6}, {"N", -9}, {"P", -12}, {"F", -15},
}};
constexpr double kMil = 25.4E-6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The letters (upper case) begin the text, in either case.
bool starts_with_letters(std::string_view text, std::string_view letters) {
  return text.size() >= letters.size() && platform::equal_ignoring_case(text.substr(0, letters.size()), letters);
}

std::size_t skip_digits(std::string_view text, std::size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

// Where the number of the text ends: the mantissa (blanks, sign, digits with an
// optional point) and the exponent, with the exponent's value. found is false when
// the text has no leading number.
struct NumberSpan {
  bool found = false;
  std::size_t mantissa_end = 0;
  std::size_t end = 0;
  long exponent = 0;
};

NumberSpan number_span(std::string_view text) {
  NumberSpan span;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t end = skip_digits(text, i);
  bool any_digit = end > i;
  if (end < text.size() && text[end] == '.') {
    // "5." and ".5" are numbers; a lone point is not.
    const std::size_t frac_end = skip_digits(text, end + 1);
    if (frac_end > end + 1 || any_digit) {
      any_digit = true;
      end = frac_end;
    }
  }
  if (!any_digit) return span;
  span.found = true;
  span.mantissa_end = span.end = end;
  if (end < text.size() && (platform::upper_char(text[end]) == 'E' || platform::upper_char(text[end]) == 'D')) {
    std::size_t j = end + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits_end = skip_digits(text, j);
    if (digits_end == j) return span;  // an exponent marker without digits is not read
    long exponent = 0;
    for (; j < digits_end; ++j)
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');  // far beyond any double
    span.exponent = negative ? -exponent : exponent;
    span.end = digits_end;
  }
  return span;
}

}  // namespace

double spice_number(std::string_view text) {
  const NumberSpan span = number_span(text);
  if (!span.found) return console::leading_double(text);
  const std::string_view rest = text.substr(span.end);
  for (const ScaleFactor& factor : kScaleFactors) {
    if (!starts_with_letters(rest, factor.letters)) continue;
    if (factor.letters == "MIL") return console::leading_double(text) * kMil;
    const std::string scaled = std::string(text.substr(0, span.mantissa_end)) + "E" +
                               std::to_string(span.exponent + factor.power);
    return console::leading_double(scaled);
  }
  return console::leading_double(text);
}

}  // namespace qlx::exporter

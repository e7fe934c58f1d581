#include "exporter/spice_number.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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
  // The mantissa's digits as one integer and the number of them after the point, when
  // there are at most kExactDigits digits in all: the number is then digits *
  // 10^(exponent - fraction_digits).
  bool few_digits = false;
  bool negative = false;
  std::uint64_t digits = 0;
  int fraction_digits = 0;
};

// At most 15 digits make an integer below 2^53, which a double holds exactly.
constexpr std::size_t kExactDigits = 15;

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kExactTens = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// digits * 10^power where both factors are exact doubles, so that the one multiplication
// or division rounds the exact value to the nearest double, as reading its text does;
// none otherwise (the text is then read the general way).
std::optional<double> exact_value(const NumberSpan& span, long power) {
  if (!span.few_digits) return std::nullopt;
  power -= span.fraction_digits;
  if (power < -22 || power > 22) return std::nullopt;
  const auto digits = static_cast<double>(span.digits);
  const double value = power >= 0 ? digits * kExactTens[static_cast<std::size_t>(power)]
                                  : digits / kExactTens[static_cast<std::size_t>(-power)];
  return span.negative ? -value : value;
}

NumberSpan number_span(std::string_view text) {
  NumberSpan span;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    span.negative = text[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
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
  const std::string_view mantissa = text.substr(first_digit, end - first_digit);
  const std::size_t point = mantissa.find('.');
  const std::size_t digit_count = mantissa.size() - (point == std::string_view::npos ? 0 : 1);
  if (digit_count <= kExactDigits) {
    span.few_digits = true;
    for (char c : mantissa)
      if (c != '.') span.digits = span.digits * 10 + static_cast<std::uint64_t>(c - '0');
    span.fraction_digits = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  }
  if (end < text.size() && (platform::upper_char(text[end]) == 'E' || platform::upper_char(text[end]) == 'D')) {
    std::size_t j = end + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits_end = skip_digits(text, j);
    if (digits_end == j) return span;  // an exponent marker without digits is not read
    long exponent = 0;
    for (; j < digits_end; ++j)
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');  // far beyond any double
    // Beyond that the exponent is not exact: such texts are read the general way.
    if (exponent >= 100000) span.few_digits = false;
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
  // The number alone: what leading_double reads, worked out directly where that is exact.
  auto number = [&] {
    const std::optional<double> exact = exact_value(span, span.exponent);
    return exact ? *exact : console::leading_double(text);
  };
  for (const ScaleFactor& factor : kScaleFactors) {
    if (!starts_with_letters(rest, factor.letters)) continue;
    if (factor.letters == "MIL") return number() * kMil;
    if (const std::optional<double> exact = exact_value(span, span.exponent + factor.power)) return *exact;
    const std::string scaled = std::string(text.substr(0, span.mantissa_end)) + "E" +
                               std::to_string(span.exponent + factor.power);
    return console::leading_double(scaled);
  }
  return number();
}

}  // namespace qlx::exporter

#include "exporter/spice_number.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "console/leading_number.h"

namespace qlx::exporter {
namespace {

TEST(SpiceNumber, ScaleFactorsInEitherCase) {
  struct Case {
    const char* text;
    double expected;
  };
  // A power-of-ten factor reads exactly as the number written with that exponent.
  const Case cases[] = {
      {"1T", 1E12},     {"1t", 1E12},       {"2G", 2E9},      {"2g", 2E9},
      {"3MEG", 3E6},    {"3meg", 3E6},      {"3Meg", 3E6},    {"4K", 4E3},
      {"4k", 4E3},      {"5M", 5E-3},       {"5m", 5E-3},     {"6U", 6E-6},
      {"6u", 6E-6},     {"7N", 7E-9},       {"7n", 7E-9},     {"8P", 8E-12},
      {"8p", 8E-12},    {"9F", 9E-15},      {"9f", 9E-15},    {"10U", 10E-6},
      {"10N", 10E-9},   {"1.5MEG", 1.5E6},  {".5K", 0.5E3},   {"5.K", 5E3},
      {"-2K", -2E3},    {"  3K", 3E3},      {"1E3K", 1E6},    {"2.5E-3U", 2.5E-9},
      {"1D3K", 1E6},    {"1E308K", INFINITY},
      // MEG before M; M followed by anything else is milli.
      {"1ME", 1E-3},    {"1MA", 1E-3},      {"1MEGA", 1E6},
      // Letters after the factor are ignored.
      {"10US", 10E-6},  {"1MSEC", 1E-3},    {"10UF", 10E-6},  {"1MEGHZ", 1E6},
      {"100PF", 100E-12}, {"2KOHM", 2E3},
  };
  for (const Case& c : cases) EXPECT_EQ(spice_number(c.text), c.expected) << c.text;
}

TEST(SpiceNumber, MilIsAThousandthOfAnInch) {
  EXPECT_DOUBLE_EQ(spice_number("1MIL"), 25.4E-6);
  EXPECT_DOUBLE_EQ(spice_number("2mil"), 50.8E-6);
  EXPECT_DOUBLE_EQ(spice_number("1MILLI"), 25.4E-6);  // MIL, then ignored letters
  EXPECT_DOUBLE_EQ(spice_number("1E3Mil"), 25.4E-3);
}

TEST(SpiceNumber, WithoutAFactorReadsAsTheLeadingNumber) {
  // A blank ends the number, so " K" is no factor; E or D without digits is no exponent.
  const char* const texts[] = {"10",   "2E-3", "1E6", "1D3", "-0.5", ".25", "1E",  "1E+",
                               "1EK",  "1X",   "1 K", "1/0", "",     "K",   "MEG", ".",
                               "-",    "1.2.3", "1E400", "1E-400", "  7",  "+4"};
  for (const char* text : texts) EXPECT_EQ(spice_number(text), console::leading_double(text)) << text;
  EXPECT_EQ(spice_number("1EK"), 1.0);
  EXPECT_EQ(spice_number("K"), 0.0);
}

// Numbers of every length and exponent, with and without a factor, read as the general
// reader reads the same number written with its exponent: the short numbers worked out
// directly must come to the same double, bit for bit.
TEST(SpiceNumber, GeneratedNumbersReadAsTheirExponentForm) {
  struct Factor {
    const char* letters;
    int power;
  };
  const Factor factors[] = {{"", 0}, {"T", 12}, {"G", 9}, {"MEG", 6}, {"K", 3},
                            {"m", -3}, {"U", -6}, {"N", -9}, {"P", -12}, {"F", -15}};
  std::mt19937_64 random(27);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const int length = 1 + static_cast<int>(random() % 18);
    std::string mantissa;
    if (random() % 4 == 0) mantissa += random() % 2 == 0 ? '-' : '+';
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(length + 2)) - 1;
    for (int k = 0; k < length; ++k) {
      if (k == point) mantissa += '.';
      mantissa += static_cast<char>('0' + random() % 10);
    }
    const int exponent = static_cast<int>(random() % 61) - 30;
    const bool written_exponent = random() % 2 == 0;
    const Factor& factor = factors[random() % std::size(factors)];
    const std::string text =
        mantissa + (written_exponent ? "E" + std::to_string(exponent) : std::string()) + factor.letters;
    const std::string exponent_form =
        mantissa + "E" + std::to_string((written_exponent ? exponent : 0) + factor.power);
    const double expected = console::leading_double(exponent_form);
    const double read = spice_number(text);
    if (std::bit_cast<std::uint64_t>(read) != std::bit_cast<std::uint64_t>(expected) && ++mismatches <= 10)
      ADD_FAILURE() << text << " reads " << read << " where " << exponent_form << " reads " << expected;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qlx::exporter

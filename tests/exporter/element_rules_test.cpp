/*
 * Checks the rules that turn attribute texts and source parameters into SPICE names and numbers,
 * by calling them directly without a circuit or deck. Most tests walk a table of inputs with
 * results worked out by hand. The slash splitters are checked in a chain: the table fixes
 * slash_split and slash_views, and slash_views then serves as the reference for slash_parts over a
 * large set of generated texts.
 */
#include "exporter/element_rules.h"
#include "exporter/spice_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlx::exporter {
namespace {

TEST(SlashSplit, GivesUpToThreePartsWithMissingPartsEmpty) {
  struct Case {
    std::string text, part1, part2, part3;
  };
  const std::vector<Case> cases = {
      {"1K/x/100", "1K", "x", "100"},
      {"1K", "1K", "", ""},
      {"", "", "", ""},
      {"10K//100", "10K", "", "100"},
      {"/5", "", "5", ""},
      {"a/b/c/d", "a", "b", "c"},  // a fourth part belongs to no part
      {"10M/2.5M/0.99", "10M", "2.5M", "0.99"},
      {"a/b/", "a", "b", ""},
      {"a//", "a", "", ""},
      {"//x/", "", "", "x"},
  };
  for (const auto& c : cases) {
    SlashParts parts = slash_split(c.text);
    EXPECT_EQ(parts.part1, c.part1) << c.text;
    EXPECT_EQ(parts.part2, c.part2) << c.text;
    EXPECT_EQ(parts.part3, c.part3) << c.text;
    // The element lines' views give the same parts.
    SlashViews views = slash_views(c.text);
    EXPECT_EQ(views.part1, c.part1) << c.text;
    EXPECT_EQ(views.part2, c.part2) << c.text;
    EXPECT_EQ(views.part3, c.part3) << c.text;
  }
}

// The word-at-a-time split gives slash_views' parts for every text of up to 8 bytes of
// slashes, blanks, a '.' (a '/' that differs in one bit), a letter and a high byte, and
// for longer texts of them up to and past the 16 bytes it handles itself.
TEST(SlashSplit, SlashPartsAreSlashViews) {
  // '\xAF' is '/' with its top bit set and '0' is the next code after '/', so near misses of the
  // separator are covered too.
  constexpr char kBytes[] = {'/', '.', ' ', 'a', '\xAF', '0'};
  constexpr std::size_t kKinds = sizeof kBytes;
  // Both splitters get the same string object, which makes their data pointers comparable. A
  // failed ASSERT leaves only this lambda, so the loops go on to the next text.
  auto check = [](const std::string& text) {
    const SlashViews expected = slash_views(text);
    const SlashViews parts = slash_parts(text);
    ASSERT_EQ(parts.part1, expected.part1) << text;
    ASSERT_EQ(parts.part2, expected.part2) << text;
    ASSERT_EQ(parts.part3, expected.part3) << text;
    // The views stand where the text's parts do.
    ASSERT_EQ(parts.part1.data(), expected.part1.data()) << text;
  };
  std::string text;
  for (std::size_t size = 0; size <= 8; ++size) {
    std::size_t count = 1;
    for (std::size_t k = 0; k < size; ++k) count *= kKinds;
    for (std::size_t n = 0; n < count; ++n) {
      text.clear();
      // The base-6 digits of n, lowest first, pick the bytes, so each text of this size comes up
      // once. With size 2, n = 8 has the digits 2 and 1 and gives a blank, then '.'.
      for (std::size_t k = 0, rest = n; k < size; ++k, rest /= kKinds) text += kBytes[rest % kKinds];
      check(text);
    }
  }
  // The fixed seed repeats the same texts on every run, so a failure can be reproduced. Bits from
  // 16 up are used because the low bits of such a generator repeat after short periods.
  unsigned state = 12345;
  for (int round = 0; round < 200000; ++round) {
    state = state * 1103515245u + 12345u;
    // Lengths run from 9 to 20, on both sides of the 16-byte limit.
    text.assign(9 + (state >> 16) % 12, 'x');
    for (char& ch : text) {
      state = state * 1103515245u + 12345u;
      ch = kBytes[(state >> 16) % kKinds];
    }
    check(text);
  }
}

// The added M counts towards the eight characters, so 12345678 loses its last digit and becomes
// M1234567.
TEST(ModelNameRule, LeadingDigitFirstDotAndEightCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1N4148", "M1N4148"},
      {"2N2222A.XY", "M2N2222A"},
      {"IRF150", "IRF150"},
      {"Q2N2222", "Q2N2222"},
      {"A.B.C", "AB.C"},  // only the first dot goes
      {"ABCDEFGHIJ", "ABCDEFGH"},
      {"12345678", "M1234567"},
      {"1.5", "M15"},
      {"", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(model_name_rule(text), name) << text;
  // Applying it to its own result changes a name with a second dot: the pass applies
  // it once per element.
  EXPECT_EQ(model_name_rule(model_name_rule("A.B.C")), "ABC");
}

// M is milli, so 2.5M reads as 0.0025. D works as an exponent letter like E, an exponent without
// digits is ignored, and a text without a number gives 0.
TEST(ValueTextNumber, ReadsTheLeadingNumberWithItsScaleFactor) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"100", 100.0},  {"10K", 1E4},       {" 2.5M", 2.5E-3}, {"5E-10", 5e-10}, {"-3", -3.0},
      {"", 0.0},       {"x", 0.0},         {".5", 0.5},    {"1E", 1.0},      {"2D3", 2000.0},
      {"+7", 7.0},     {"1.5e+2x", 150.0}, {"-", 0.0},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(spice_number(text), value) << text;
}

TEST(PulseValues, TimesBecomeDelayRiseFallWidthPeriod) {
  auto v = pulse_values({0.0f, 5.0f, 1e-9f, 2e-9f, 10e-9f, 11e-9f, 20e-9f});
  // Written as the same float subtractions the rule makes, so exact comparison holds. Width is the
  // third time less the second, 10 - 2 = 8 ns, and stands after the fall time.
  const std::array<float, 7> expected = {0.0f, 5.0f, 1e-9f, 2e-9f - 1e-9f, 11e-9f - 10e-9f,
                                         10e-9f - 2e-9f, 20e-9f};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], expected[i]) << i;
  EXPECT_NEAR(v[3], 1e-9f, 1e-15f);
  EXPECT_NEAR(v[5], 8e-9f, 1e-15f);
}

TEST(SineDelay, PhaseTurnsIntoANonPositiveDelay) {
  struct Case {
    float phase, frequency, delay;
  };
  // The delay is phase / (2 pi f), less one period if positive. A quarter turn at 1000 Hz is 0.25
  // ms, and 0.25 - 1 = -0.75 ms.
  const std::vector<Case> cases = {
      {0.0f, 1000.0f, 0.0f},
      {1.5708f, 1000.0f, -7.5e-4f},
      {-1.5708f, 1000.0f, -2.5e-4f},
      {3.14159f, 50.0f, -0.01f},
  };
  for (const auto& c : cases) EXPECT_NEAR(sine_delay(c.phase, c.frequency), c.delay, 1e-8) << c.phase;
  EXPECT_EQ(sine_delay(0.0f, 1000.0f), 0.0f);
}

TEST(PolyCoefficients, WholeExponentsGivePolyFormOthersPlain) {
  struct Case {
    const char* what;
    // The constant, then three pairs of a coefficient and its exponent.
    std::array<float, 7> p;
    bool poly;
    int highest;
    std::vector<float> c;  // c0..cK when poly
  };
  // Whole exponents up to 12 allow the POLY form; a single 1.5 or 13 rules it out. Pairs with
  // exponent 0 leave the constant alone, so c0 stays 4, and equal exponents replace rather than
  // add: 3, not 5.
  const std::vector<Case> cases = {
      {"exponents 1, 2, 0", {0, 2, 1, 0.5f, 2, 0, 0}, true, 2, {0, 2, 0.5f}},
      {"exponent 1.5", {3, 2, 1.5f, 0.5f, 2, 0, 0}, false, 0, {}},
      {"exponent 13", {0, 2, 13, 0, 0, 0, 0}, false, 0, {}},
      {"exponent 12", {1, 2, 12, 0, 0, 0, 0}, true, 12, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
      {"all exponents 0", {4, 2, 0, 3, 0, 1, 0}, true, 0, {4}},
      {"equal exponents: the later pair wins", {0, 2, 1, 3, 1, 0, 0}, true, 1, {0, 3}},
      {"negative exponent is dropped", {1, 2, -1, 0, 0, 0, 0}, true, 0, {1}},
      {"third pair highest", {1, 2, 1, 0, 0, 7, 3}, true, 3, {1, 2, 0, 7}},
  };
  for (const auto& c : cases) {
    auto r = poly_coefficients(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6]);
    EXPECT_EQ(r.poly_form, c.poly) << c.what;
    if (!c.poly) continue;
    EXPECT_EQ(r.highest, c.highest) << c.what;
    for (std::size_t i = 0; i < c.c.size(); ++i) EXPECT_EQ(r.c[i], c.c[i]) << c.what << " c" << i;
  }
}

// OFF is the smaller number times ten to the third part, which counts as 0 when missing: 1/3/2
// gives 1 * 100 = 100 and ON = 110.
TEST(SwitchThresholds, OffIsTheSmallerAndOnTenPercentAway) {
  struct Case {
    std::string text;
    float on, off;
  };
  const std::vector<Case> cases = {
      {"1/2/-3", 0.0011f, 0.001f},  // first below second: ON 10% above OFF
      {"2/1/-3", 0.0009f, 0.001f},  // first above second: ON 10% below OFF
      {"5/5", 4.5f, 5.0f},          // equal: the second rule
      {"1/3/2", 110.0f, 100.0f},
      {"", 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    auto t = switch_thresholds(c.text);
    EXPECT_FLOAT_EQ(t.on, c.on) << c.text;
    EXPECT_FLOAT_EQ(t.off, c.off) << c.text;
  }
}

}  // namespace
}  // namespace qlx::exporter

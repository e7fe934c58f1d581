/*
 * Turns attribute texts and library record values into the model names, waveform values,
 * polynomial coefficients and switch thresholds of SPICE lines. Each function works from its
 * arguments alone and keeps no state. The buffer form of the name rule returns a view into the
 * caller's buffer, which must outlive it.
 */
#include "exporter/element_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "console/leading_number.h"
#include "exporter/spice_number.h"

namespace qlx::exporter {

std::string_view model_name_rule(std::string_view text, ModelNameBuffer& buffer) {
  // Built in one pass: the 'M' first, the text without its first '.', up to 8 characters.
  std::size_t size = 0;
  // The 'M' counts toward the 8 characters, leaving seven for the text.
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') buffer[size++] = 'M';
  bool dot_dropped = false;
  for (std::size_t k = 0; k < text.size() && size < buffer.size(); ++k) {
    if (text[k] == '.' && !dot_dropped) {
      dot_dropped = true;
      continue;
    }
    buffer[size++] = text[k];
  }
  return {buffer.data(), size};
}

std::string model_name_rule(std::string_view text) {
  ModelNameBuffer buffer;
  return std::string(model_name_rule(text, buffer));
}

std::array<float, 7> pulse_values(const std::array<float, 7>& p) {
  // Elements 2 to 5 are points in time, turned into durations: 1, 2, 5, 7 give TD 1, TR 1, TF 2,
  // PW 3.
  return {p[0], p[1], p[2], p[3] - p[2], p[5] - p[4], p[4] - p[3], p[6]};
}

float sine_delay(float phase, float frequency) {
  constexpr double kTwoPi = 6.28318530717959;
  if (phase == 0.0f) return 0.0f;
  double turn = static_cast<double>(phase) / (kTwoPi * static_cast<double>(frequency));
  if (phase < 0.0f) return static_cast<float>(turn);
  // A phase of pi/2 at 1 kHz is 0.25 ms; less the 1 ms period it gives -0.75 ms.
  return static_cast<float>(turn - 1.0 / static_cast<double>(frequency));
}

namespace {

// A whole exponent in the range the coefficient list has places for, as its value.
bool whole_exponent(float p, int& k) {
  double down = std::floor(static_cast<double>(p));
  // A NaN is refused here too, being unequal to itself.
  if (down != static_cast<double>(p) || down > 12.0) return false;
  // Clamped first, since casting a double outside int's range is undefined.
  k = static_cast<int>(std::max(down, -32768.0));
  return true;
}

}  // namespace

PolyCoefficients poly_coefficients(float p0, float p1, float p2, float p3, float p4, float p5,
                                   float p6) {
  PolyCoefficients result;
  int k1 = 0, k2 = 0, k3 = 0;
  if (!whole_exponent(p2, k1) || !whole_exponent(p4, k2) || !whole_exponent(p6, k3)) return result;
  result.poly_form = true;
  result.c[0] = p0;
  for (int i = 1; i <= 12; ++i) {
    // A later pair wins on an equal exponent.
    if (k1 == i) result.c[i] = p1;
    if (k2 == i) result.c[i] = p3;
    if (k3 == i) result.c[i] = p5;
  }
  // Exponents 1, 3, 3 give highest 3, with c1 = p1, c2 = 0 and c3 = p5.
  result.highest = std::max({k1, k2, k3, 0});
  return result;
}

SwitchThresholds switch_thresholds(std::string_view text_after_letter) {
  SlashParts parts = slash_split(text_after_letter);
  float a = static_cast<float>(spice_number(parts.part1));
  float b = static_cast<float>(spice_number(parts.part2));
  float e = static_cast<float>(spice_number(parts.part3));
  float scale = std::pow(10.0f, e);
  float big_a = scale * a;
  float big_b = scale * b;
  // ON comes first in the result: 1/2/0 gives ON 1.1, OFF 1; 3/1/-3 gives ON 0.0009, OFF 0.001.
  if (big_a < big_b) return {big_a + big_a * 0.1f, big_a};
  return {big_b - big_b * 0.1f, big_b};
}

}  // namespace qlx::exporter

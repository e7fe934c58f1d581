// The small text and number rules of the element translation: the slash split of
// attribute texts, the model name rule, and the values
// that pulse, sine, polynomial and switch components derive from their records.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/text.h"

namespace qlx::exporter {

// The slash split of attribute texts (console/text.h).
using console::SlashParts;
using console::slash_split;
using console::SlashViews;
using console::slash_views;

// The text without its trailing blanks, where it stands.
inline std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "M" in front of a leading digit, the first "." removed, at most 8 characters:
// 1N4148 gives M1N4148, 2N2222A.XY gives M2N2222A.
std::string model_name_rule(std::string_view text);
// The same made in a buffer of the longest name.
using ModelNameBuffer = std::array<char, 8>;
std::string_view model_name_rule(std::string_view text, ModelNameBuffer& buffer);

// The seven SPICE pulse values V1 V2 TD TR TF PW PER from a pulse record's times,
// computed in single precision.
std::array<float, 7> pulse_values(const std::array<float, 7>& p);

// The delay that gives a sine source its phase: 0 for phase 0, ph / (2 pi f) for a
// negative phase, ph / (2 pi f) - 1 / f for a positive one, so it is never positive.
float sine_delay(float phase, float frequency);

// The coefficients c0..cK of a polynomial source's POLY(1) form, or none when an
// exponent is not a whole number in 0..12 (the source then takes its plain form).
struct PolyCoefficients {
  bool poly_form = false;            // false: the plain form
  std::array<float, 13> c{};         // c0..c12
  int highest = 0;                   // K: the largest exponent, never below 0
};
PolyCoefficients poly_coefficients(float p0, float p1, float p2, float p3, float p4, float p5,
                                   float p6);

// The ON and OFF thresholds of a switch model from its text without the leading V or
// I: parts a/b/e give A = 10^e a and B = 10^e b. When A < B, OFF is A and ON 10% above
// it; otherwise OFF is B and ON 10% below it.
struct SwitchThresholds {
  float on = 0;
  float off = 0;
};
SwitchThresholds switch_thresholds(std::string_view text_after_letter);

}  // namespace qlx::exporter

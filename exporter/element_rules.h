// The small text and number rules of the element translation: the slash split of
// attribute texts, the model name rule, and the values
// that pulse, sine, polynomial and switch components derive from their records.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/name_table.h"
#include "console/text.h"

namespace qlx::exporter {

// The slash split of attribute texts (console/text.h).
using console::SlashParts;
using console::slash_split;
using console::SlashViews;
using console::slash_views;

// slash_views of a text, without a call for a text of up to 16 bytes: its slashes are
// found a word at a time. Inlined: the element lines split a text each.
[[gnu::always_inline]] inline SlashViews slash_parts(std::string_view text) {
  if (text.size() > console::kPackedNameBytes) return slash_views(text);
  // 0x80 in each byte of the word that is a '/' and in no other: the bytes past the
  // text are zero, and the sum never carries from one byte into the next.
  auto slashes = [](std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (0x0101010101010101ull * '/');
    return ~(((x & kLow7) + kLow7) | x) & ~kLow7;
  };
  const console::PackedName packed = console::pack_name(text);
  std::uint64_t low = slashes(packed.low);
  std::uint64_t high = slashes(packed.high);
  // The index of the next slash, taken off the marks; npos when none is left.
  auto next_slash = [&]() -> std::size_t {
    if (low != 0) {
      const auto at = static_cast<std::size_t>(std::countr_zero(low)) / 8;
      low &= low - 1;
      return at;
    }
    if (high != 0) {
      const auto at = 8 + static_cast<std::size_t>(std::countr_zero(high)) / 8;
      high &= high - 1;
      return at;
    }
    return std::string_view::npos;
  };
  SlashViews parts;
  const std::size_t first = next_slash();
  if (first == std::string_view::npos) {
    parts.part1 = text;
    return parts;
  }
  parts.part1 = text.substr(0, first);
  const std::size_t second = next_slash();
  if (second == std::string_view::npos) {
    parts.part2 = text.substr(first + 1);
    return parts;
  }
  parts.part2 = text.substr(first + 1, second - first - 1);
  // A third slash ends the third part.
  const std::size_t third = next_slash();
  parts.part3 = text.substr(second + 1, third == std::string_view::npos ? third : third - second - 1);
  return parts;
}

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

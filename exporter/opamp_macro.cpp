#include "exporter/opamp_macro.h"

#include <fmt/format.h>

#include "exporter/deck.h"

namespace qlx::exporter {

namespace {

// 2 pi times the fixed resistors of the two stages (1 kilohm and 100 kilohm).
constexpr double kFirstStageFactor = 6283.1853071795895;
constexpr double kSecondStageFactor = 628318.5307179589;
constexpr float kFirstStageResistance = 1000.0f;
constexpr float kSecondStageResistance = 100000.0f;

// A line of the macro model that ends in a value: the text, then the value as the deck
// writes numbers.
std::string value_line(std::string_view text, float value) {
  std::string line(text);
  append_g(line, static_cast<double>(value));
  return line;
}

}  // namespace

OpampMacroValues opamp_macro_values(const std::array<float, kOpaParameters>& p) {
  OpampMacroValues v;
  v.ios = p[kOpaOffsetCurrent] / 2.0f;
  // The second pole sits on the clamped first stage: were it the dominant one, the
  // second stage's largest current g2 * vmax = c2 * p7 would hold the output to
  // p7 / (2 pi p5), a few millivolts. Exchanged, the small-signal response is the same.
  v.c1 = static_cast<float>(1.0 / (static_cast<double>(p[kOpaSecondPole]) * kFirstStageFactor));
  v.c2 = static_cast<float>(1.0 / (static_cast<double>(p[kOpaFirstPole]) * kSecondStageFactor));
  v.vmax = p[kOpaMaxOutputVoltage];
  if (p[kOpaMaxOutputVoltage] > kOpaOutputLimit) {
    v.vmax = kOpaOutputReplacement;
    v.vmax_reset = true;
  }
  v.g2 = v.c2 * p[kOpaSlewRate] / v.vmax;
  v.g1 = (p[kOpaOpenLoopGain] / (v.g2 * kSecondStageResistance)) / kFirstStageResistance;
  return v;
}

std::vector<std::string> opamp_macro_lines(std::string_view name,
                                           const std::array<float, kOpaParameters>& p,
                                           const Dialect& dialect) {
  if (p[kOpaSecondPole] == 0.0f || p[kOpaFirstPole] == 0.0f || p[kOpaMaxOutputVoltage] == 0.0f)
    return {fmt::format(kOpaZeroPoleComment, name)};
  const OpampMacroValues v = opamp_macro_values(p);
  std::vector<std::string> lines;
  if (v.vmax_reset) lines.emplace_back(kOpaResetComment);
  // External nodes 3, 2 and 6: inverting input, non-inverting input, output.
  lines.push_back(fmt::format(".SUBCKT  OP{} 3 2 6", name));
  lines.push_back(value_line("VOS  2  9  ", p[kOpaOffsetVoltage]));
  lines.push_back(value_line("IB1  9  0  ", p[kOpaBiasCurrent]));
  lines.push_back(value_line("IB2  3  0  ", p[kOpaBiasCurrent]));
  lines.push_back(value_line("IOS  9  0  ", v.ios));
  lines.push_back(value_line("RIN  9  3  ", p[kOpaInputResistance]));
  lines.push_back(value_line("G1  1  0 9 3  ", v.g1));
  lines.push_back(value_line("C1  1  0  ", v.c1));
  lines.emplace_back("R1  1  0  1K");
  // D1 and D2 clamp the first stage to the supplies, which limits the slew rate.
  lines.emplace_back("D1  1  7 TDC");
  lines.emplace_back("D2  8  1  TDC");
  lines.push_back(value_line("G2  4  0 1 0  ", v.g2));
  lines.push_back(value_line("C2  4  0  ", v.c2));
  lines.emplace_back("R2  4  0  100K ");
  lines.emplace_back("D3  8  4  TDC");
  lines.emplace_back("D4  4  7  TDC ");
  lines.emplace_back("E3  5  0  4  0   1");
  lines.push_back(value_line("R3  5  6  ", p[kOpaOutputResistance]));
  lines.push_back(value_line("VCC  7  0  ", v.vmax));
  lines.push_back(value_line("VEE  0  8  ", v.vmax));
  lines.emplace_back(dialect.opamp_diode_model);
  lines.emplace_back(".ENDS");
  return lines;
}

}  // namespace qlx::exporter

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

bool opamp_macro_defined(const std::array<float, kOpaParameters>& p) {
  return p[kOpaSecondPole] != 0.0f && p[kOpaFirstPole] != 0.0f && p[kOpaMaxOutputVoltage] != 0.0f;
}

void make_opamp_macro(std::string_view name, const std::array<float, kOpaParameters>& p, const Dialect& dialect,
                      OpampMacroLines& out) {
  if (!opamp_macro_defined(p)) {
    out.line(fmt::format(kOpaZeroPoleComment, name), nullptr);
    return;
  }
  const OpampMacroValues v = opamp_macro_values(p);
  auto text = [&](std::string_view line) { out.line(line, nullptr); };
  auto valued = [&](std::string_view line, float value) { out.line(line, &value); };
  if (v.vmax_reset) text(kOpaResetComment);
  // External nodes 3, 2 and 6: inverting input, non-inverting input, output.
  std::string head = ".SUBCKT  OP";
  head += name;
  head += " 3 2 6";
  text(head);
  valued("VOS  2  9  ", p[kOpaOffsetVoltage]);
  valued("IB1  9  0  ", p[kOpaBiasCurrent]);
  valued("IB2  3  0  ", p[kOpaBiasCurrent]);
  valued("IOS  9  0  ", v.ios);
  valued("RIN  9  3  ", p[kOpaInputResistance]);
  valued("G1  1  0 9 3  ", v.g1);
  valued("C1  1  0  ", v.c1);
  text("R1  1  0  1K");
  // D1 and D2 clamp the first stage to the supplies, which limits the slew rate.
  text("D1  1  7 TDC");
  text("D2  8  1  TDC");
  valued("G2  4  0 1 0  ", v.g2);
  valued("C2  4  0  ", v.c2);
  text("R2  4  0  100K ");
  text("D3  8  4  TDC");
  text("D4  4  7  TDC ");
  text("E3  5  0  4  0   1");
  valued("R3  5  6  ", p[kOpaOutputResistance]);
  valued("VCC  7  0  ", v.vmax);
  valued("VEE  0  8  ", v.vmax);
  text(dialect.opamp_diode_model);
  text(".ENDS");
}

std::vector<std::string> opamp_macro_lines(std::string_view name,
                                           const std::array<float, kOpaParameters>& p,
                                           const Dialect& dialect) {
  struct Collect final : OpampMacroLines {
    std::vector<std::string> lines;
    void line(std::string_view text, const float* value) override {
      std::string& made = lines.emplace_back(text);
      if (value != nullptr) append_g(made, static_cast<double>(*value));
    }
  } collect;
  make_opamp_macro(name, p, dialect, collect);
  return std::move(collect.lines);
}

}  // namespace qlx::exporter

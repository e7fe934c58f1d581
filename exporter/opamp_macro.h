// The op-amp macro model: a fixed network of two transconductance stages with their
// poles, clamping diodes, an output buffer and supply sources, whose element values
// come from one op-amp record of the library (model kind OPA). The first stage, clamped
// to the supplies, carries the second pole; the second stage carries the dominant pole,
// so the output swings to the supplies and slews at the record's slew rate.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/dialect.h"

namespace qlx::exporter {

// Parameters of an op-amp record, by parameter number.
inline constexpr int kOpaInputResistance = 0;
inline constexpr int kOpaOpenLoopGain = 1;
inline constexpr int kOpaOutputResistance = 2;
inline constexpr int kOpaOffsetVoltage = 3;
inline constexpr int kOpaSecondPole = 5;
inline constexpr int kOpaFirstPole = 6;  // the dominant pole
inline constexpr int kOpaSlewRate = 7;
inline constexpr int kOpaOffsetCurrent = 8;
inline constexpr int kOpaBiasCurrent = 9;
inline constexpr int kOpaMaxOutputVoltage = 11;
inline constexpr int kOpaParameters = 12;

// Above this maximum output voltage the supplies of the model are set to the
// replacement instead (the library converter writes 100000 for "not given").
inline constexpr float kOpaOutputLimit = 30.0f;
inline constexpr float kOpaOutputReplacement = 15.0f;

inline constexpr std::string_view kOpaResetComment =
    "*Maximum Output Voltage for following Opamp reset to 15V";
// Written in place of the macro model of a record whose values would make a capacitor
// or a transconductance infinite (a pole frequency or the maximum output voltage 0).
inline constexpr std::string_view kOpaZeroPoleComment =
    "* Op-amp {}: a pole frequency or the supply voltage is 0 in the library.";

// The computed element values, all single precision as the model is defined.
struct OpampMacroValues {
  float ios = 0;   // offset current source: half the input offset current
  float c1 = 0;    // first stage capacitor, across 1 kilohm: the second pole
  float c2 = 0;    // second stage capacitor, across 100 kilohm: the dominant pole
  float vmax = 0;  // supply voltages of the output clamp
  float g2 = 0;    // second stage transconductance; g2 * vmax limits the slew
  float g1 = 0;    // first stage transconductance; g1 * 1K * g2 * 100K is the gain
  bool vmax_reset = false;  // the record's maximum output voltage was above 30
};

OpampMacroValues opamp_macro_values(const std::array<float, kOpaParameters>& p);

// Whether the record makes a macro model: a pole frequency or maximum output voltage of
// 0 makes only the comment kOpaZeroPoleComment.
bool opamp_macro_defined(const std::array<float, kOpaParameters>& p);

// Takes the lines of a macro model one by one: the text, and for a line that ends in a
// value, the value, which follows the text in the deck's number notation.
class OpampMacroLines {
 public:
  virtual void line(std::string_view text, const float* value) = 0;

 protected:
  ~OpampMacroLines() = default;
};

// Gives the lines of the macro model subcircuit "OP" + name to `out`, the reset comment
// first when the supplies were reset; the clamp diodes' model line is the dialect's. A
// record with a pole frequency or maximum output voltage of 0 gives the one comment
// line kOpaZeroPoleComment instead.
void make_opamp_macro(std::string_view name, const std::array<float, kOpaParameters>& p, const Dialect& dialect,
                      OpampMacroLines& out);

// The lines make_opamp_macro gives, each with its value written after its text.
std::vector<std::string> opamp_macro_lines(std::string_view name,
                                           const std::array<float, kOpaParameters>& p,
                                           const Dialect& dialect);

}  // namespace qlx::exporter

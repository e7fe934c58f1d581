// The element classes of the component definitions (word 1 of a kind record) and what
// a component of each class is: its SPICE letter and naming rule, the order of its
// nodes on the element line, the handler that writes its line, whether it has pins in
// a circuit file, and the library model kind it looks its text up in. The exporter's
// element walk and element pass and the converter read this one table; a new class is
// a new row here, plus a handler when none of the existing ones fits.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qlx::formats {

inline constexpr int kClassBattery = 1;
inline constexpr int kClassResistor = 2;
inline constexpr int kClassInductor = 3;
inline constexpr int kClassCapacitor = 4;
inline constexpr int kClassDiode = 5;
inline constexpr int kClassNpn = 6;
inline constexpr int kClassPnp = 7;
inline constexpr int kClassPmos = 8;
inline constexpr int kClassNmos = 9;
inline constexpr int kClassTransformer = 10;
inline constexpr int kClassPolynomialSource = 11;
inline constexpr int kClassSwitch = 12;
inline constexpr int kClassPulseSource = 13;
inline constexpr int kClassWirePiece = 14;
inline constexpr int kClassTransmissionLine = 15;
inline constexpr int kClassUserSource = 16;
inline constexpr int kClassSineSource = 17;
inline constexpr int kClassGround = 18;
inline constexpr int kClassOpAmp = 19;
inline constexpr int kClassTiePair = 20;
inline constexpr int kClassCurrentSource = 21;
inline constexpr int kClassSubcircuit = 22;
inline constexpr int kClassTie = 23;
inline constexpr int kClassPjfet = 24;
inline constexpr int kClassNjfet = 25;
inline constexpr int kClassVccs = 26;  // voltage-controlled current source
inline constexpr int kClassCccs = 27;  // current-controlled current source
inline constexpr int kClassVcvs = 28;  // voltage-controlled voltage source
inline constexpr int kClassCcvs = 29;  // current-controlled voltage source
inline constexpr int kClassUserFunction = 30;
inline constexpr int kLastClass = 30;

// How the element walk names a component of the class.
enum class NamingRule {
  kUnnamed,        // no SPICE name
  kRlcCheck,       // a text that names an RLC entry takes its value and a generated name; else derived
  kGenerated,      // letter and counter: D1, Q2
  kDerived,        // letter and the text (trailing blanks removed)
  kLibraryLetter,  // derived, with the letter of the source kind the library record gives
  kSwitchLetter,   // RLC check with S or W by the text's first character, in dialects with switches
};

// The node list that follows the element name on the element line.
enum class NodeList {
  kNameOnly,        // no nodes: the handler writes the line its own way
  kTwo,             // "  s0  s1 "
  kSource,          // two nodes; the AC input marker follows the value
  kWaveformSource,  // two nodes; the AC input marker comes before the waveform
  kThree,           // "  s0  s1  s2 "
  kFour,            // four nodes, "POLY(1)" before the control pair in the polynomial form
  kControlled,      // two nodes and the voltage source whose current controls the element
};

// When a component enters the branch table (element, node, node) that current prints
// and current-controlled elements search.
enum class Branch {
  kNever,
  kAlways,           // sources: their current can be printed in every dialect
  kPrintableInDialect,  // any other two-node element, where the dialect prints its current
};

// The element pass's handler of the class.
enum class Handler {
  kNoModel,  // "* %s model not found."
  kPlainSource,
  kResistor,
  kInductorOrCapacitor,
  kSemiconductor,
  kMosTransistor,
  kTransformer,
  kPolynomialSource,
  kSwitch,
  kPulseSource,
  kTransmissionLine,
  kUserSource,
  kSineSource,
  kOpAmp,
  kSubcircuit,
  kUserFunction,
};

struct ElementClassRow {
  int number = 0;
  char letter = '\0';  // the SPICE element letter of the naming rule; '\0' for none
  NamingRule naming = NamingRule::kUnnamed;
  // Entry k: the pin (in the kind's pin order) whose node takes SPICE position k, -1
  // for a position left as read. All -1: the nodes stay as read.
  std::array<std::int8_t, 4> spice_rows{-1, -1, -1, -1};
  NodeList node_list = NodeList::kNameOnly;
  Branch branch = Branch::kNever;
  Handler handler = Handler::kNoModel;
  bool no_pins = false;  // wire pieces, grounds, tie pairs, ties: no pins in the circuit file
  int model_kind = -1;   // the library model kind (formats/library.h), -1 for none
  std::string_view model_type;  // type of the .MODEL card: D, NPN, PMOS, NJF ...

  bool maps_pins() const { return spice_rows[0] >= 0; }
};

// The row of a class; a number without a class of its own gets a row without name,
// nodes or model whose handler writes the "model not found" comment.
const ElementClassRow& element_class_row(int number);

}  // namespace qlx::formats

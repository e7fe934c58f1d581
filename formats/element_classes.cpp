/*
 * Holds one constant row per element class and hands a row out by class number. The rows are built
 * at compile time through two small helpers, one for classes with pins and one for classes
 * without. A row's place in the table is its key, because the lookup goes by index alone, so the
 * row of class n must stand at index n. Row 0 keeps the field defaults and serves the numbers that
 * have no class.
 */
#include "formats/element_classes.h"

#include "formats/library.h"

namespace qlx::formats {

namespace {

using enum NamingRule;
using enum NodeList;
using enum Branch;
using enum Handler;

// SPICE positions 0 and 1 take pins 0 and 1; the -1 entries leave positions 2 and 3 alone.
constexpr std::array<std::int8_t, 4> kTwoPins{0, 1, -1, -1};
// The -1 in entry 0 is what makes maps_pins() false for the classes that use this.
constexpr std::array<std::int8_t, 4> kAsRead{-1, -1, -1, -1};

// In `rows`, the index is the SPICE position and the value is the pin: {2, 0, 1, -1} gives
// position 0 pin 2, position 1 pin 0 and position 2 pin 1. Classes that look nothing up in the
// library leave out the last two arguments.
constexpr ElementClassRow row(int number, char letter, NamingRule naming, std::array<std::int8_t, 4> rows,
                              NodeList nodes, Branch branch, Handler handler, int model_kind = kNoModelKind,
                              std::string_view model_type = {}) {
  // The values are matched to the fields by position, so this list must follow the declaration
  // order of ElementClassRow; the `false` is no_pins.
  return {number, letter, naming, rows, nodes, branch, handler, false, model_kind, model_type};
}

// Beyond the number and the flag the defaults stay, so such a class has no letter, enters no
// branch table and has the kNoModel handler.
constexpr ElementClassRow without_pins(int number) {
  ElementClassRow r;
  r.number = number;
  r.no_pins = true;
  return r;
}

// Indexed by class number; row 0 is the row of every number without a class.
constexpr std::array<ElementClassRow, kLastClass + 1> kRows{{
    {},
    row(kClassBattery, 'V', kRlcCheck, kTwoPins, kSource, kAlways, kPlainSource),
    row(kClassResistor, 'R', kRlcCheck, kTwoPins, kTwo, kPrintableInDialect, kResistor),
    row(kClassInductor, 'L', kRlcCheck, kTwoPins, kTwo, kPrintableInDialect, kInductorOrCapacitor),
    row(kClassCapacitor, 'C', kRlcCheck, kTwoPins, kTwo, kPrintableInDialect, kInductorOrCapacitor),
    row(kClassDiode, 'D', kGenerated, kTwoPins, kTwo, kPrintableInDialect, kSemiconductor, kDio, "D"),
    row(kClassNpn, 'Q', kGenerated, {2, 0, 1, -1}, kThree, kNever, kSemiconductor, kBjt, "NPN"),
    row(kClassPnp, 'Q', kGenerated, {2, 0, 1, -1}, kThree, kNever, kSemiconductor, kBjt, "PNP"),
    row(kClassPmos, 'M', kGenerated, {1, 0, 2, 3}, kFour, kNever, kMosTransistor, kMos, "PMOS"),
    row(kClassNmos, 'M', kGenerated, {1, 0, 2, 3}, kFour, kNever, kMosTransistor, kMos, "NMOS"),
    row(kClassTransformer, 'K', kRlcCheck, {0, 1, 2, 3}, kNameOnly, kNever, kTransformer),
    row(kClassPolynomialSource, '\0', kLibraryLetter, {3, 2, 0, 1}, kNameOnly, kPrintableInDialect,
        kPolynomialSource, kPol),
    row(kClassSwitch, 'S', kSwitchLetter, {2, 3, 0, 1}, kNameOnly, kPrintableInDialect, kSwitch),
    row(kClassPulseSource, 'V', kDerived, kTwoPins, kWaveformSource, kAlways, kPulseSource, kPul),
    without_pins(kClassWirePiece),
    row(kClassTransmissionLine, 'T', kRlcCheck, {0, 1, 2, 3}, kFour, kNever, kTransmissionLine),
    row(kClassUserSource, '\0', kUnnamed, kAsRead, kNameOnly, kNever, kUserSource),
    row(kClassSineSource, 'V', kDerived, kTwoPins, kWaveformSource, kAlways, kSineSource, kSin),
    without_pins(kClassGround),
    row(kClassOpAmp, 'X', kGenerated, {1, 0, 2, -1}, kThree, kNever, kOpAmp, kOpa),
    without_pins(kClassTiePair),
    row(kClassCurrentSource, 'I', kRlcCheck, {1, 0, 2, 3}, kSource, kNever, kPlainSource),
    row(kClassSubcircuit, '\0', kUnnamed, kAsRead, kNameOnly, kNever, kSubcircuit),
    without_pins(kClassTie),
    row(kClassPjfet, 'J', kGenerated, {1, 0, 2, -1}, kThree, kNever, kSemiconductor, kJft, "PJF"),
    row(kClassNjfet, 'J', kGenerated, {1, 0, 2, -1}, kThree, kNever, kSemiconductor, kJft, "NJF"),
    row(kClassVccs, 'G', kRlcCheck, {3, 2, 0, 1}, kFour, kPrintableInDialect, kPlainSource),
    row(kClassCccs, 'F', kRlcCheck, {3, 2, 0, 1}, kControlled, kPrintableInDialect, kPlainSource),
    row(kClassVcvs, 'E', kRlcCheck, {2, 3, 0, 1}, kFour, kPrintableInDialect, kPlainSource),
    row(kClassCcvs, 'H', kRlcCheck, {2, 3, 0, 1}, kControlled, kPrintableInDialect, kPlainSource),
    row(kClassUserFunction, '\0', kUnnamed, kAsRead, kNameOnly, kNever, kUserFunction),
}};

}  // namespace

const ElementClassRow& element_class_row(int number) {
  // Tested while the number is still signed: a negative one cast to size_t would index far beyond
  // the table.
  if (number < 1 || number > kLastClass) return kRows[0];
  return kRows[static_cast<std::size_t>(number)];
}

}  // namespace qlx::formats

// The SPICE dialects a deck is written for, one row each: every way in which the decks
// of two dialects differ is a field here, and no other code tests the dialect number.
// A new dialect is a new row (and its number in the choices of the form and the
// command line); only a construct no row has yet needs code of its own.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qlx::exporter {

// The brackets around a parameter list; both empty where the dialect takes none.
struct Brackets {
  std::string_view open;
  std::string_view close;
};

struct Dialect {
  int number = 0;             // the choice on the form and the command line
  std::string_view name;
  // The words a command line may name it by, in any case: its number as text first;
  // unused words empty.
  std::array<std::string_view, 3> words;

  // Parameter lists: " PULSE (" ... ")", "SIN  ( " ... ")", ".MODEL name type(" ... ")".
  Brackets pulse;
  Brackets sine;
  Brackets model_card;

  // Switches: S and W elements with VSWITCH and ISWITCH models (the transient card then
  // asks for UIC), or one comment line in place of the element.
  bool switch_elements = false;
  std::string_view no_switch_comment;

  // R, L and C temperature coefficients (the third part of the value text): as models
  // of their own (RES, IND, CAP with TC1=), or for a resistor as " TC=" on its line and
  // for an inductor or a capacitor not at all.
  bool rlc_temperature_models = false;

  // Currents: true when the current through any element of the branch table can be
  // printed (every two-node element enters it), false when only voltage sources can.
  bool any_element_current = false;
  // The comment for a transient current curve without a printable element (%s nodes).
  std::string_view no_transient_current;
  // The comment for a DC current output whose element is not a voltage source, where
  // only voltage source currents print (%s nodes).
  std::string_view no_dc_voltage_source;

  // The diode model of the op-amp macro model's clamps.
  std::string_view opamp_diode_model;

  // The print card that follows the .NOISE card.
  std::string_view noise_print_card;
};

inline constexpr int kBerkeleyDialect = 1;
inline constexpr int kPSpiceDialect = 2;

// Every dialect, in the order of their numbers.
std::span<const Dialect> dialects();

// True when the number chooses a dialect.
bool is_dialect_number(int number);

// The dialect of a number; a number that chooses none gives the first dialect.
const Dialect& dialect_for(int number);

// The number of the dialect a command-line word names; empty for any other text.
std::optional<int> dialect_number(std::string_view word);

// The words, for messages: "1, spice or berkeley; 2 or pspice".
std::string dialect_choices();

}  // namespace qlx::exporter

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

  // Switch models: the type words of the voltage and the current switch, and whether
  // the card takes the on and off values (VON= VOFF=) or a threshold and a hysteresis
  // with the on and off resistances (VT= VH= RON= ROFF=).
  std::string_view voltage_switch_type;
  std::string_view current_switch_type;
  bool switch_thresholds = false;

  // R, L and C temperature coefficients (the third part of the value text): as models
  // of their own (RES, IND, CAP with TC1=), as instance parameters after the value
  // (" tc1=" on R, L and C), or for a resistor as " TC=" on its line and for an inductor
  // or a capacitor not at all.
  bool rlc_temperature_models = false;
  bool rlc_temperature_parameters = false;

  // Model cards: only the parameters the simulator's model of the type and level knows,
  // a comment for each other one, and zeros with a nonzero default left out (with a
  // comment), by the tables of ngspice_models.h; otherwise every library parameter.
  bool known_model_parameters_only = false;

  // Element names: only letters, digits, "_" and "."; any other character is changed
  // (the same way on every line) and a comment gives the original.
  bool plain_names = false;

  // Deck lines: code page 437 bytes become UTF-8 characters; comment lines are written
  // whole, never folded into a "+" line (which the simulator would join to a card).
  bool utf8_text = false;
  bool fold_comments = true;

  // The start of the .OPTIONS card, before GMIN, RELTOL and VNTOL.
  std::string_view options_card;

  // Currents: true when the current through any element of the branch table can be
  // printed (every two-node element enters it), false when only voltage sources can.
  bool any_element_current = false;
  // Currents printed as the simulator names them: I(V1) for elements with a branch,
  // @R1[i] (kept by a .SAVE card) for the others; otherwise I(name) of every element.
  bool device_current_vectors = false;
  // The comment for a transient current curve without a printable element (%s nodes).
  std::string_view no_transient_current;
  // The comment for a DC current output whose element is not a voltage source, where
  // only voltage source currents print (%s nodes).
  std::string_view no_dc_voltage_source;

  // An op-amp whose model the deck cannot define (not in the library, or a record with
  // a zero pole or supply): its instance line as written, or as a comment where the
  // simulator refuses a deck with an instance of an undefined subcircuit.
  bool undefined_opamps_as_comments = false;

  // The diode model of the op-amp macro model's clamps.
  std::string_view opamp_diode_model;

  // An AC sweep of no points (a high frequency below the low one gives a negative
  // count): the .AC card as computed, or a comment in its place where the simulator
  // would run the card without a point.
  bool ac_sweep_needs_points = false;

  // The noise card: swept over the AC card's frequencies (.NOISE V(2) V1 DEC 10 10 1E5),
  // or with the summary interval 100 / accuracy (.NOISE V(2) V1 25).
  bool noise_sweep = false;
  // The print card that follows the .NOISE card.
  std::string_view noise_print_card;

  // A temperature list: a .TEMP card, or (where .TEMP takes one temperature) a comment
  // keeping the list and a control block that runs every analysis at each temperature.
  bool temperature_control_block = false;
};

inline constexpr int kBerkeleyDialect = 1;
inline constexpr int kPSpiceDialect = 2;
inline constexpr int kNgspiceDialect = 3;

// Every dialect, in the order of their numbers.
std::span<const Dialect> dialects();

// True when the number chooses a dialect.
bool is_dialect_number(int number);

// The dialect of a number; a number that chooses none gives the first dialect.
const Dialect& dialect_for(int number);

// The number of the dialect a command-line word names; empty for any other text.
std::optional<int> dialect_number(std::string_view word);

// The words, for messages: "1, spice or berkeley; 2 or pspice; 3 or ngspice".
std::string dialect_choices();

}  // namespace qlx::exporter

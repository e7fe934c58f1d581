/*
 * Keeps one constant row of settings per dialect and answers lookups on those rows by number or by
 * command-line word. Each lookup scans the rows from front to back, so their order decides which
 * row would win a shared word and how the choices text reads. A typed word becomes a number
 * through dialect_number, and dialect_for turns a number into the row whose fields shape the deck.
 * The rows are compile-time constants, so references and spans to them stay valid for the whole
 * run.
 */
#include "exporter/dialect.h"

#include <array>

#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

// The array size must match the number of rows. A spare element would be default-built with number
// 0, and 0 would then count as a dialect, although the dialog uses it for "no valid key yet".
// Designated initializers must follow the field order of Dialect.
constexpr std::array<Dialect, 3> kDialects{{
    {
        .number = kBerkeleyDialect,
        .name = "Berkeley SPICE",
        .words = {"1", "spice", "berkeley"},
        .pulse = {"", ""},
        .sine = {"", ""},
        .model_card = {"", ""},
        .switch_elements = false,
        .no_switch_comment = "* SPICE Program does not support Switches",
        .voltage_switch_type = "VSWITCH",
        .current_switch_type = "ISWITCH",
        .switch_thresholds = false,
        .rlc_temperature_models = false,
        .rlc_temperature_parameters = false,
        .known_model_parameters_only = false,
        .plain_names = false,
        .utf8_text = false,
        .fold_comments = true,
        .options_card = ".OPTIONS LIMPTS=5000 ITL5=50000",
        .any_element_current = false,
        .device_current_vectors = false,
        .no_transient_current = "* Not a Voltage Source thru nodes: {}. Cannot .PRINT TRAN I(Vsource).",
        .no_dc_voltage_source = "** Cannot find Voltage Source thru nodes {} to .PRINT DC I(Vsource)",
        .undefined_opamps_as_comments = false,
        .opamp_diode_model = ".MODEL TDC D IS=1E-14  CJO=0  TT=0 ",
        .ac_sweep_needs_points = false,
        .noise_sweep = false,
        .noise_print_card = ".PRINT NOISE INOISE ONOISE",
        .temperature_control_block = false,
    },
    {
        .number = kPSpiceDialect,
        .name = "PSpice",
        .words = {"2", "pspice", ""},
        .pulse = {"(", ")"},
        .sine = {" ( ", ")"},
        .model_card = {"(", ")"},
        .switch_elements = true,
        .no_switch_comment = "",
        .voltage_switch_type = "VSWITCH",
        .current_switch_type = "ISWITCH",
        .switch_thresholds = false,
        .rlc_temperature_models = true,
        .rlc_temperature_parameters = false,
        .known_model_parameters_only = false,
        .plain_names = false,
        .utf8_text = false,
        .fold_comments = true,
        .options_card = ".OPTIONS LIMPTS=5000 ITL5=50000",
        .any_element_current = true,
        .device_current_vectors = false,
        .no_transient_current = "* Not a Component thru nodes: {}. Cannot .PRINT TRAN I(Source).",
        .no_dc_voltage_source = "",
        .undefined_opamps_as_comments = false,
        .opamp_diode_model = ".MODEL TDC D (IS=1E-14  CJO=0  TT=0 )",
        .ac_sweep_needs_points = false,
        .noise_sweep = false,
        .noise_print_card = ".PRINT NOISE INOISE ONOISE",
        .temperature_control_block = false,
    },
    {
        // The Berkeley deck, with ngspice's forms where ngspice 39 rejects, warns about
        // or reads differently what the other dialects write (docs/ngspice.md).
        .number = kNgspiceDialect,
        .name = "ngspice",
        .words = {"3", "ngspice", ""},
        .pulse = {"", ""},
        .sine = {"", ""},
        .model_card = {"", ""},
        .switch_elements = true,
        .no_switch_comment = "",
        .voltage_switch_type = "SW",
        .current_switch_type = "CSW",
        .switch_thresholds = true,
        .rlc_temperature_models = false,
        .rlc_temperature_parameters = true,
        .known_model_parameters_only = true,
        .plain_names = true,
        .utf8_text = true,
        .fold_comments = false,
        .options_card = ".OPTIONS",
        .any_element_current = true,
        .device_current_vectors = true,
        .no_transient_current = "* No current that ngspice keeps in this deck thru nodes: {}.",
        .no_dc_voltage_source = "",
        .undefined_opamps_as_comments = true,
        .opamp_diode_model = ".MODEL TDC D IS=1E-14  CJO=0  TT=0 ",
        .ac_sweep_needs_points = true,
        .noise_sweep = true,
        .noise_print_card = ".PRINT NOISE INOISE ONOISE",
        .temperature_control_block = true,
    },
}};

}  // namespace

std::span<const Dialect> dialects() { return kDialects; }

// The dialog's prompt loop starts at 0 and gets 0 for a key that is not a digit, so it repeats
// only while 0 is false here.
bool is_dialect_number(int number) {
  for (const Dialect& d : kDialects)
    if (d.number == number) return true;
  return false;
}

const Dialect& dialect_for(int number) {
  for (const Dialect& d : kDialects)
    if (d.number == number) return d;
  // An unknown number such as 7 silently gets the Berkeley row; a caller that must reject it has
  // to ask is_dialect_number first.
  return kDialects.front();
}

std::optional<int> dialect_number(std::string_view word) {
  for (const Dialect& d : kDialects) {
    for (std::string_view w : d.words) {
      // Unused word slots are empty. Without the first test an empty argument would match the
      // third slot of the PSpice row and return 2.
      if (!w.empty() && platform::equal_ignoring_case(w, word)) return d.number;
    }
  }
  return std::nullopt;
}

std::string dialect_choices() {
  std::string text;
  for (const Dialect& d : kDialects) {
    if (!text.empty()) text += "; ";
    // Counting stops at the first empty slot, so used words must come first in a row; one placed
    // after a gap would be accepted by dialect_number but not listed here.
    std::size_t count = 0;
    while (count < d.words.size() && !d.words[count].empty()) ++count;
    for (std::size_t i = 0; i < count; ++i) {
      // The last word is joined with " or ", earlier ones with a comma: three words give "1, spice
      // or berkeley", two give "2 or pspice".
      if (i > 0) text += i + 1 == count ? " or " : ", ";
      text += d.words[i];
    }
  }
  return text;
}

}  // namespace qlx::exporter

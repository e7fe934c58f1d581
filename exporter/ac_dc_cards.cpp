// The AC section (print card, .AC card and noise cards) and the DC section (print card
// and .DC sweep card).
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/text.h"
#include "exporter/analysis_support.h"
#include "console/leading_number.h"
#include "exporter/deck.h"
#include "exporter/ngspice_cards.h"
#include "exporter/spice_number.h"

namespace qlx::exporter::analysis {

namespace {

inline constexpr std::string_view kNoAcInput =
    "* Warning: No input voltage source for AC Analysis was found.";
inline constexpr std::string_view kNoAcOutput =
    "* No AC Output variable was specified to be printed.";
inline constexpr std::string_view kZeroAccuracy =
    "* AC Minimum Accuracy is zero. Check original circuit.";
inline constexpr std::string_view kNoFrequencyRange =
    "* No Frequency Range was specified for AC Analysis";
// The fields are numbered because the arguments come as points, low, high, while the sentence
// names the range first.
inline constexpr std::string_view kNoFrequencyPoints =
    "* No .AC card: the AC range from {1} to {2} gives {0} points per decade.";
inline constexpr std::string_view kNoDcOutput = "* No Variable was specified for DC Analysis";
inline constexpr std::string_view kNoDcInputs = "* No Input Variables were specified for .DC card";

// AC block entries.
inline constexpr int kAcRange = 0;
inline constexpr int kAcOutput = 8;
inline constexpr int kAcAccuracy = 9;
inline constexpr int kAcTemperature = 10;
// DC block entries: range and step of sweep 2, range and step of sweep 1.
inline constexpr int kDcRange2 = 0;
inline constexpr int kDcStep2 = 1;
inline constexpr int kDcRange1 = 3;
inline constexpr int kDcStep1 = 4;
inline constexpr int kDcOutput = 7;
inline constexpr int kDcTemperature = 9;

// The sweep of the .AC card, or the comment that stands for it.
struct AcSweep {
  // Can be zero or negative although comment is empty: accuracy 200 over one decade gives 0.5, cut
  // to 0, and a high frequency below the low one gives a negative count. A caller that needs real
  // points has to test this too.
  long points = 0;
  std::string low;
  std::string high;
  std::string_view comment;  // empty for a sweep
};

// The range text is "high/low". For "1000/10" with accuracy 5 the ratio is 100, which is 2
// decades, and 100 / 5 / 2 gives 10 points per decade. The accuracy is tested first, so when both
// entries are missing the accuracy comment is the one returned.
AcSweep ac_sweep(std::string_view frequency_range, std::string_view accuracy_text) {
  if (console::leading_integer(accuracy_text) == 0) return {0, {}, {}, kZeroAccuracy};
  const SlashParts parts = slash_split(frequency_range);
  const std::string& high = parts.part1;
  std::string low = parts.part2;
  if (console::leading_integer(high) == 0) return {0, {}, {}, kNoFrequencyRange};
  // A low frequency of 0 (however written) or none starts the sweep at 10.
  if (low.empty() || low == "0" || spice_number(low) == 0.0) low = "10";
  const double ratio = spice_number(high) / spice_number(low);
  const double decades_exact = std::log10(ratio);
  // A range whose ratio has no finite logarithm (a negative frequency, an overflow)
  // gives no decade count; it is reported like a missing range.
  if (!std::isfinite(decades_exact)) return {0, {}, {}, kNoFrequencyRange};
  // Only whole decades count. A range such as "50/20" has a ratio of 2.5 and truncates to 0, so it
  // is raised to 1 to keep the division below from dividing by zero.
  long decades = static_cast<long>(std::trunc(decades_exact));
  if (decades == 0) decades = 1;
  const double points_exact =
      100.0 / spice_number(accuracy_text) / static_cast<double>(decades);
  // The finite test comes before the cast because converting an infinite or NaN double to long is
  // undefined in C++.
  const long points = std::isfinite(points_exact) ? static_cast<long>(std::trunc(points_exact)) : 0;
  return {points, low, high, {}};
}

// Runs after the .PRINT AC card is built. append_output_variable has by then replaced a node label
// in the output entry with its node number, and the whole-number test below relies on that.
void write_noise_cards(RunContext& ctx) {
  AnalysisBlock& block = ctx.circuit.ac_block;
  const long accuracy = console::leading_integer(block[kAcAccuracy]);
  if (!ctx.noise_request || accuracy == 0 || ctx.inputs.ac_input_source.empty() ||
      console::leading_integer(block[kAcOutput]) == 0)
    return;
  if (ctx.dialect().noise_sweep) {
    // The noise spectra over the AC card's frequencies; without a sweep no noise card.
    const AcSweep sweep = ac_sweep(block[kAcRange], block[kAcAccuracy]);
    // Returning here also leaves out the noise print card, which would have no noise analysis to
    // refer to.
    if (!sweep.comment.empty() || sweep.points <= 0) return;
    std::string output;
    append_output_variable(output, ctx.circuit.main_labels, block[kAcOutput], "V");
    ctx.deck.write_text_line(ngspice_noise_card(output, ctx.inputs.ac_input_source, static_cast<int>(sweep.points),
                                                sweep.low, sweep.high));
  } else {
    // Whole-number division: accuracy 30 gives 3 points. The test at the top has already ruled out
    // a zero divisor.
    const long points = 100 / accuracy;
    ctx.deck.line_buffer = ".NOISE ";
    append_output_variable(ctx.deck.line_buffer, ctx.circuit.main_labels, block[kAcOutput], "V");
    ctx.deck.line_buffer += fmt::format(" {}  {} ", ctx.inputs.ac_input_source, points);
    ctx.deck.write_whole_line();
  }
  ctx.deck.write_text_line(ctx.dialect().noise_print_card);
}

// "name start end step" of one sweep; a range without a start value starts at 0V.
std::string sweep_specification(std::string_view name, std::string_view range, std::string_view step) {
  // The text holds the end value first. Source V1 with range "5/1" and step 0.5 gives "V1 1 5
  // 0.5"; with range "5" it gives "V1 0V 5 0.5".
  const SlashParts parts = slash_split(range);
  const std::string start = parts.part2.empty() ? std::string("0V") : parts.part2;
  return fmt::format("{} {} {} {}", name, start, parts.part1, step);
}

// Finds the element between the two nodes of the output text and returns the print card for its
// current, or a deck comment saying why there is none. It may write a .SAVE card itself, which
// lands ahead of the returned line because the caller writes that line afterwards.
std::string dc_current_line(RunContext& ctx, const std::string& output) {
  const SlashParts parts = slash_split(output);
  const std::string name = branch_lookup(ctx.circuit.main_labels, ctx.walk.main_branches,
                                         console::parse_number(parts.part1), console::parse_number(parts.part2));
  if (name == kNotFound)
    return fmt::format("* Cannot Find component thru nodes:{} to .PRINT DC I(source) ", output);
  const Dialect& dialect = ctx.dialect();
  // Such a dialect can print only the current of a voltage source, recognised by a name that
  // starts with V.
  if (!dialect.any_element_current && !name.starts_with('V'))
    return fmt::format(fmt::runtime(dialect.no_dc_voltage_source), output);
  if (dialect.device_current_vectors) {
    // Empty also when the current needs a .SAVE card and the analysis type includes AC, as types 2
    // and 7 do.
    const std::optional<NgspiceCurrent> current = device_current(ctx, name);
    if (!current) return fmt::format(fmt::runtime(dialect.no_transient_current), output);
    // A device current is in the raw file only when a .SAVE card names it.
    if (current->needs_save) ctx.deck.write_text_line(ngspice_save_card(std::vector{current->vector}));
    return fmt::format(".PRINT DC {} ", current->vector);
  }
  return fmt::format(".PRINT DC I({}) ", name);
}

}  // namespace

// Does not look at the point count, so write_ac_section tests it first for dialects that need
// points.
std::string ac_frequency_line(std::string_view frequency_range, std::string_view accuracy_text) {
  const AcSweep sweep = ac_sweep(frequency_range, accuracy_text);
  if (!sweep.comment.empty()) return std::string(sweep.comment);
  return fmt::format(".AC  DEC  {} {} {}", sweep.points, sweep.low, sweep.high);
}

void write_ac_section(RunContext& ctx) {
  AnalysisBlock& block = ctx.circuit.ac_block;
  if (ctx.inputs.ac_input_source.empty()) ctx.deck.write_text_line(kNoAcInput);
  // Type 2 has both an AC and a DC section and takes its temperature from this one.
  // write_dc_section writes a temperature card for type 5 only, so the two sections never both
  // write one.
  if (!block[kAcTemperature].empty() && (ctx.analysis_type == 2 || ctx.analysis_type == 3))
    write_temperature_card(ctx.deck, block[kAcTemperature], ctx.dialect().temperature_control_block);
  if (!block[kAcOutput].empty()) {
    ctx.deck.line_buffer = ".PRINT AC ";
    // This first call turns a node label in the entry into its number, and the next two use the
    // number. An entry "5/2" yields VDB(5,2), VM(5,2) and VP(5,2) on one card.
    append_output_variable(ctx.deck.line_buffer, ctx.circuit.main_labels, block[kAcOutput], "VDB");
    append_output_variable(ctx.deck.line_buffer, ctx.circuit.main_labels, block[kAcOutput], "VM");
    append_output_variable(ctx.deck.line_buffer, ctx.circuit.main_labels, block[kAcOutput], "VP");
  } else {
    ctx.deck.line_buffer = kNoAcOutput;
  }
  ctx.deck.write_whole_line();
  const AcSweep sweep = ac_sweep(block[kAcRange], block[kAcAccuracy]);
  if (ctx.dialect().ac_sweep_needs_points && sweep.comment.empty() && sweep.points <= 0)
    ctx.deck.write_text_line(fmt::format(kNoFrequencyPoints, sweep.points, sweep.low, sweep.high));
  else
    ctx.deck.write_text_line(ac_frequency_line(block[kAcRange], block[kAcAccuracy]));
  write_noise_cards(ctx);
}

void write_dc_section(RunContext& ctx) {
  AnalysisBlock& block = ctx.circuit.dc_block;
  if (ctx.analysis_type == 5 && !block[kDcTemperature].empty())
    write_temperature_card(ctx.deck, block[kDcTemperature], ctx.dialect().temperature_control_block);

  if (block[kDcOutput].empty()) {
    ctx.deck.write_text_line(kNoDcOutput);
  } else {
    // The third part selects the quantity: "5/2/I" asks for a current, and "5/2" without a letter
    // means voltage.
    const std::string quantity = slash_split(block[kDcOutput]).part3;
    if (quantity == "V" || quantity.empty()) {
      ctx.deck.line_buffer = ".PRINT DC ";
      append_output_variable(ctx.deck.line_buffer, ctx.circuit.main_labels, block[kDcOutput], "V");
      ctx.deck.write_whole_line();
    } else if (quantity == "I") {
      ctx.deck.write_text_line(dc_current_line(ctx, block[kDcOutput]));
    } else {
      ctx.deck.write_text_line("");  // another quantity letter: nothing is built
    }
  }

  const std::string& source1 = ctx.inputs.dc_sweep_source1;
  const std::string& source2 = ctx.inputs.dc_sweep_source2;
  if (source1.empty() && source2.empty()) {
    ctx.deck.write_text_line(kNoDcInputs);
    return;
  }
  // SPICE takes the first source named as the inner sweep, so source 1 runs through its range for
  // each value of source 2. Either source may also stand alone.
  std::string card = ".DC ";
  if (!source1.empty()) card += sweep_specification(source1, block[kDcRange1], block[kDcStep1]);
  if (!source1.empty() && !source2.empty()) card += ' ';
  if (!source2.empty()) card += sweep_specification(source2, block[kDcRange2], block[kDcStep2]);
  ctx.deck.write_text_line(card);
}

}  // namespace qlx::exporter::analysis

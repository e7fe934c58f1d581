// The transient section: the print card of the voltage and current curves in use, the
// temperature card and the .TRAN card.
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/text.h"
#include "exporter/analysis_support.h"
#include "exporter/deck.h"
#include "exporter/ngspice_cards.h"
#include "exporter/spice_number.h"

namespace qlx::exporter::analysis {

namespace {

inline constexpr std::string_view kRefusedCurve =
    "* SPICE Program does not graph Energy, Power or User functions.";
inline constexpr std::string_view kNoTiming = "* No timing was specified for the .TRAN card.";
inline constexpr int kTransientMask = 1;    // curve masks entry of the transient curves
inline constexpr int kQuantityRow = 0;      // curve table rows
inline constexpr int kExpressionRow = 1;
inline constexpr int kTimingEntry = 1;      // transient block entries
inline constexpr int kTemperatureEntry = 4;

struct TransientCurve {
  std::string letter;     // "V" or "I"
  std::string node_text;  // the curve's expression; a node label may become its number
};

// The curves of the transient mask whose quantity is exactly V or I, in curve order.
// The first other curve in use writes the refusal comment; later ones add nothing.
std::vector<TransientCurve> transient_curves(RunContext& ctx) {
  std::vector<TransientCurve> curves;
  bool refused = false;
  const int mask = ctx.circuit.curve_masks[kTransientMask];
  for (int j = 0; j < kCurveEntries; ++j) {
    if ((mask & (1 << j)) == 0) continue;
    const std::string& letter = ctx.circuit.curve_table[kQuantityRow][static_cast<std::size_t>(j)];
    if (letter == "I" || letter == "V") {
      curves.push_back({letter, ctx.circuit.curve_table[kExpressionRow][static_cast<std::size_t>(j)]});
    } else if (!refused) {
      refused = true;
      ctx.deck.write_text_line(kRefusedCurve);
    }
  }
  return curves;
}

// ".PRINT TRAN " with each curve, then one comment for each current curve whose
// nodes hold no element that can be printed in this dialect.
void write_print_cards(RunContext& ctx, std::vector<TransientCurve>& curves) {
  const Dialect& dialect = ctx.dialect();
  std::vector<const TransientCurve*> without_source;
  std::vector<std::string> saved;  // device currents a .SAVE card keeps in the raw file
  bool begun = false;
  auto begin = [&] {
    if (!begun) ctx.deck.line_buffer = ".PRINT TRAN ";
    begun = true;
  };
  for (auto& curve : curves) {
    if (curve.letter.starts_with('V')) {
      begin();
      append_output_variable(ctx.deck.line_buffer, ctx.circuit.main_labels, curve.node_text, curve.letter);
      continue;
    }
    const SlashParts nodes = slash_split(curve.node_text);
    const std::string name = branch_lookup(ctx.circuit.main_labels, ctx.walk.main_branches,
                                           console::parse_number(nodes.part1), console::parse_number(nodes.part2));
    if (name == kNotFound || (!dialect.any_element_current && !name.starts_with('V'))) {
      without_source.push_back(&curve);
      continue;
    }
    if (dialect.device_current_vectors) {
      const std::optional<NgspiceCurrent> current = device_current(ctx, name);
      if (!current) {
        without_source.push_back(&curve);
        continue;
      }
      begin();
      ctx.deck.line_buffer += current->vector + " ";
      if (current->needs_save) saved.push_back(current->vector);
      continue;
    }
    begin();
    ctx.deck.line_buffer += fmt::format("I({}) ", name);
  }
  if (begun) ctx.deck.write_whole_line();
  if (!saved.empty()) ctx.deck.write_text_line(ngspice_save_card(saved));
  for (const TransientCurve* curve : without_source)
    ctx.deck.write_text_line(fmt::format(fmt::runtime(dialect.no_transient_current), curve->node_text));
}

}  // namespace

std::string transient_card(std::string_view timing_text, bool uic_request) {
  const SlashParts parts = slash_split(timing_text);
  const std::string& stop = parts.part1;
  const std::string& start = parts.part2;
  std::string step = parts.part3;
  if (step.empty())
    step = " " + format_g((spice_number(stop) - spice_number(start)) / 100.0) + " ";
  std::string card = ".TRAN " + step + " " + stop + " ";
  if (!start.empty()) card += start;
  if (uic_request) card += " UIC";
  return card;
}

void write_transient_section(RunContext& ctx) {
  std::vector<TransientCurve> curves = transient_curves(ctx);
  if (!curves.empty()) write_print_cards(ctx, curves);
  const AnalysisBlock& block = ctx.circuit.transient_block;
  if (!block[kTemperatureEntry].empty()) write_temperature_card(ctx.deck, block[kTemperatureEntry], ctx.dialect().temperature_control_block);
  if (block[kTimingEntry].empty())
    ctx.deck.write_text_line(kNoTiming);
  else
    ctx.deck.write_text_line(transient_card(block[kTimingEntry], ctx.inputs.uic_request));
}

}  // namespace qlx::exporter::analysis

/*
 * Writes the cards common to all analysis types, then the transient, AC and DC sections, in that
 * order, as far as the type includes them.
 */
#include "exporter/analysis_cards.h"

#include <fmt/format.h>

#include "exporter/analysis_support.h"
#include "exporter/deck.h"

namespace qlx::exporter {

namespace {

inline constexpr int kReltolEntry = 3;  // transient block entries
inline constexpr int kVntolEntry = 6;

// Extends the dialect's own options text; an empty entry adds no option.
std::string options_card(const RunContext& ctx) {
  std::string card(ctx.dialect().options_card);
  const std::string gmin = ctx.settings.gmin();
  const AnalysisBlock& block = ctx.circuit.transient_block;
  if (!gmin.empty()) card += fmt::format(" GMIN={}", gmin);
  if (!block[kReltolEntry].empty()) card += fmt::format(" RELTOL={}", block[kReltolEntry]);
  if (!block[kVntolEntry].empty()) card += fmt::format(" VNTOL={}", block[kVntolEntry]);
  return card;
}

}  // namespace

void write_analysis_cards(RunContext& ctx) {
  ctx.deck.write_text_line(".WIDTH OUT=80");
  ctx.deck.write_text_line(options_card(ctx));
  const int type = ctx.analysis_type;
  // The width and options cards are already in the deck by now, and the error follows them as a
  // comment line.
  if (type < 1 || type > 7) {
    ctx.deck.write_text_line("* ERROR- Unknown Analysis Type.");
    return;
  }
  if (analysis::has_transient(type)) analysis::write_transient_section(ctx);
  if (analysis::has_ac(type)) analysis::write_ac_section(ctx);
  if (analysis::has_dc(type)) analysis::write_dc_section(ctx);
}

}  // namespace qlx::exporter

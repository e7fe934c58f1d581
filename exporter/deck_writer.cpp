#include "exporter/deck_writer.h"

#include <fmt/format.h>

#include "exporter/analysis_cards.h"
#include "exporter/deck.h"
#include "exporter/element_walk.h"
#include "exporter/model_cards.h"
#include "exporter/opamp_models.h"
#include "exporter/run_context.h"
#include "exporter/subcircuits.h"

namespace qlx::exporter {

namespace {

void start_deck(RunContext& ctx) {
  ctx.walk.main_branches.clear();
  ctx.walk.plain_names = NgspiceNames{};
  ctx.models.entries.clear();
  ctx.models.given_names.clear();
  ctx.inputs.uic_request = false;
}

// The phases of a deck, top to bottom. A library file that fails in the main circuit's
// phases, or a failed write, ends the deck.
Status write_phases(RunContext& ctx) {
  Deck& deck = ctx.deck;
  auto stopped = [&](const Status& s) { return s.is_failed() || deck.write_failed(); };
  deck.write_text_line(fmt::format("{} {}", ctx.circuit_name, ctx.deck_title));
  deck.write_text_line("");

  if (Status s = walk_elements(ctx, 0, 0); stopped(s)) return s;

  write_model_cards(deck, ctx.library, ctx.models, ctx.settings.options, ctx.dialect());
  if (deck.write_failed()) return Status::failed(deck.path());

  Status opamps = flush_opamp_models(deck, ctx.library, ctx.opamp_macros, ctx.opamp_models, ctx.dialect(), true);
  if (stopped(opamps)) return opamps;

  // A subcircuit that cannot be read is a comment in the deck, not an end.
  const int placed = ctx.subcircuits.count_at(0, 0);
  if (placed > 0) {
    ctx.main_circuit = false;
    for (int j = 1; j <= placed; ++j) write_instance_line(ctx, 0, j);
    for (int j = 1; j <= placed; ++j) write_definition(ctx, 0, j);
  }

  write_analysis_cards(ctx);
  deck.write_text_line(".END");
  return Status::ok();
}

}  // namespace

Status write_deck(RunContext& ctx) {
  start_deck(ctx);
  const std::string path = ctx.output_file.empty() ? ctx.circuit_path + ctx.deck_name : ctx.output_file;
  if (Status opened = ctx.deck.open(path); opened.is_failed()) return opened;
  ctx.deck.set_line_form({.utf8_text = ctx.dialect().utf8_text, .fold_comments = ctx.dialect().fold_comments});
  Status phases = write_phases(ctx);
  // A library file that failed in the main circuit ends the run naming it.
  if (phases.is_failed() && !ctx.deck.write_failed()) return phases;
  ctx.deck.close();
  // A deck that could not be written completely, or that lacks a library's models or
  // definitions, is a failed run, not a success.
  if (std::optional<std::string> failed = ctx.deck.failed_file()) return Status::failed(*failed);
  if (ctx.console.out) {
    ctx.console.out(fmt::format(kSuccessMessage, ctx.output_file.empty() ? ctx.deck_name : ctx.output_file));
  }
  return Status::ok();
}

}  // namespace qlx::exporter

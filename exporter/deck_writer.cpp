#include "exporter/deck_writer.h"

#include <fmt/format.h>

#include "exporter/analysis_cards.h"
#include "exporter/deck_line.h"
#include "exporter/element_walk.h"
#include "exporter/model_cards.h"
#include "exporter/opamp_models.h"
#include "exporter/subcircuits.h"

namespace qlx::exporter {

namespace {

void start_deck(RunContext& ctx) {
  ctx.main_branches.entries.clear();
  ctx.model_table.clear();
  ctx.uic_request = false;
  ctx.deck_write_failed = false;
  ctx.failed_library_file.clear();
  ctx.line_buffer.clear();
}

// The phases of a deck, top to bottom. Each stops the deck when a library file failed.
void write_phases(RunContext& ctx) {
  write_text_line(ctx, fmt::format("{} {}", ctx.circuit_name, ctx.deck_title));
  write_text_line(ctx, "");

  walk_elements(ctx, 0, 0);
  if (ctx.io_error == kIoError) return;

  write_model_cards(ctx);
  if (ctx.io_error == kIoError) return;

  flush_opamp_models(ctx, true);
  if (ctx.io_error == kIoError) return;

  int placed = ctx.subcircuits.count_at(0, 0);
  if (placed > 0) {
    ctx.main_circuit = false;
    for (int j = 1; j <= placed; ++j) write_instance_line(ctx, 0, j);
    for (int j = 1; j <= placed; ++j) {
      write_definition(ctx, 0, j);
      // A subcircuit that could not be read is a comment in the deck, not an end.
      ctx.io_error = 0;
    }
  }

  write_analysis_cards(ctx);
  write_text_line(ctx, ".END");
}

}  // namespace

void write_deck(RunContext& ctx) {
  start_deck(ctx);
  ctx.deck_path = ctx.output_file.empty() ? ctx.circuit_path + ctx.deck_name : ctx.output_file;
  if (ctx.slots.open_for_writing(ctx.deck_path, console::kDeckSlot) == kIoError) {
    ctx.report_file_name = ctx.deck_path;
    return;
  }
  write_phases(ctx);
  if (ctx.io_error == kIoError && !ctx.deck_write_failed) return;  // a library file failed
  bool closed = ctx.slots.close(console::kDeckSlot);
  if (!closed || ctx.deck_write_failed) {
    // A deck that could not be written completely is a failed run, not a success.
    ctx.deck_write_failed = true;
    ctx.io_error = kIoError;
    ctx.report_file_name = ctx.deck_path;
    return;
  }
  if (!ctx.failed_library_file.empty()) {
    ctx.io_error = kIoError;
    ctx.report_file_name = ctx.failed_library_file;
    return;
  }
  if (ctx.console.out) {
    ctx.console.out(fmt::format(kSuccessMessage, ctx.output_file.empty() ? ctx.deck_name : ctx.output_file));
  }
}

}  // namespace qlx::exporter

/*
 * Takes one run from its arguments to a written deck. run_veldrix loads the settings, fixes the
 * circuit and analysis from the arguments or the form, then loads the definitions, clears the run
 * tables, reads the main circuit and hands the shared RunContext to write_deck. The settings must
 * be loaded before the path is split, because their data directory is the default path. A failed
 * Status ends the run through report_io_error, a quit at the prompt or form through quit, and
 * exit_status turns the resulting RunEnd into an exit code.
 */
#include "exporter/run_flow.h"

#include <fmt/format.h>

#include "console/text.h"
#include "exporter/analysis_selection.h"
#include "exporter/data/circuit_reader.h"
#include "exporter/dialect.h"
#include "exporter/dialog.h"
#include "exporter/deck_writer.h"
#include "formats/definitions.h"
#include "formats/settings.h"
#include "platform/dos_path.h"
#include "platform/file_failure.h"

namespace qlx::exporter {

namespace {

constexpr std::string_view kIoErrorMessage = "I/O Error...... {} not found/opened.";
constexpr std::string_view kQuitMessage = "Exiting program VELDRIX .......";

Status load_settings(RunContext& ctx) {
  formats::SettingsLoad load = formats::load_settings(ctx.slots);
  // The failure carries the bare settings file name, which report_io_error compares with to decide
  // whether to add the settings hint.
  if (load.status != formats::SettingsStatus::kOk) return Status::failed(std::string(formats::kSettingsFileName));
  ctx.settings = std::move(load.settings);
  ctx.library.data_directory = ctx.settings.data_directory;
  return Status::ok();
}

Status load_definitions(RunContext& ctx) {
  formats::DefinitionsLoad load = formats::load_definitions(ctx.settings.definitions_directory, ctx.io_error);
  if (load.status != formats::DefinitionsStatus::kOk) return Status::failed(load.path);
  ctx.kinds.definitions = std::move(load.definitions);
  return Status::ok();
}

// Marks the exported kinds, zeroes the name counters and empties the run-wide tables
// of the translation phases, the kinds' plans among them.
void reset_run(RunContext& ctx) {
  ctx.kinds.mark_exported();
  ctx.walk.kind_plans.clear();
  ctx.walk.name_counters.fill(0);
  ctx.subcircuits.clear();
  ctx.opamp_models.clear();
  ctx.models.generated.clear();
}

// Reads the main circuit and shows its undefined-component messages.
Status read_main_circuit(RunContext& ctx) {
  const CircuitRead read =
      read_circuit_file(ctx.kinds, ctx.library, ctx.circuit, ctx.circuit_path, ctx.circuit_name, {0, 0, true});
  // A failed read ends the run before any component message; undefined components are only
  // reported, and the run goes on.
  if (!read.ok()) return Status::failed(read.failed_file);
  ctx.console.undefined_components(read.undefined_components);
  if (read.noise_request) ctx.noise_request = true;
  return Status::ok();
}

// A deck cut short is dropped here: the earlier deck stays as it was.
RunEnd report_io_error(RunContext& ctx, const Status& failure) {
  ctx.report_file_name = failure.file();
  ctx.deck.discard();
  ctx.slots.discard_all();
  if (ctx.console.err) ctx.console.err(fmt::format(kIoErrorMessage, ctx.report_file_name));
  if (ctx.console.reason) {
    if (auto reason = platform::failure_line(ctx.report_file_name)) ctx.console.reason(*reason);
    if (ctx.report_file_name == formats::kSettingsFileName) {
      ctx.console.reason(fmt::format("{}: {}", platform::program_name(), formats::kSettingsHint));
    }
  }
  return RunEnd::kIoError;
}

RunEnd quit(RunContext& ctx) {
  if (!ctx.batch_mode && ctx.screen) {
    ctx.screen->show_message(kPromptRow, kPromptColumn, kQuitMessage);
  } else if (ctx.console.out) {
    ctx.console.out(kQuitMessage);
  }
  return ctx.input_ended ? RunEnd::kInputEnded : RunEnd::kQuit;
}

}  // namespace

void take_arguments(RunContext& ctx, const std::vector<std::string>& args) {
  ctx.circuit_name = args.size() > 0 ? platform::upper(platform::cut_extension(args[0])) : std::string();
  ctx.analysis_letters = args.size() > 1 ? platform::upper(args[1]) : std::string();
  // A missing or unrecognised third argument leaves 0, the value run_veldrix sets beforehand.
  // Batch mode follows from this number alone, not from how many arguments came.
  ctx.spice_dialect = args.size() > 2 ? dialect_number(args[2]).value_or(0) : 0;
  ctx.batch_mode = is_dialect_number(ctx.spice_dialect);
}

void split_path(RunContext& ctx) {
  const std::string& name = ctx.circuit_name;
  // Searches from the end so that the last separator wins, and leaves it on the path: A:AMP gives
  // A: and AMP.
  for (std::size_t p = name.size(); p > 0; --p) {
    char c = name[p - 1];
    if (c == ':' || platform::is_separator(c)) {
      // name refers to ctx.circuit_name itself, so the path must be taken before the next line
      // overwrites it.
      ctx.circuit_path = name.substr(0, p);
      ctx.circuit_name = name.substr(p);
      return;
    }
  }
  ctx.circuit_path = ctx.settings.data_directory;
}

RunEnd run_veldrix(RunContext& ctx, const std::vector<std::string>& args) {
  ctx.library.cached_kind = kNoCachedKind;
  ctx.spice_dialect = 0;

  if (Status s = load_settings(ctx); s.is_failed()) return report_io_error(ctx, s);

  ctx.quit_request = false;
  if (!args.empty()) take_arguments(ctx, args);
  if (ctx.circuit_name.empty()) {
    // An empty name brings up the screen even when the arguments chose batch mode.
    console::Screen& screen = dialog_screen(ctx);
    screen.clear_screen();
    if (!ask_name(ctx, screen, kFirstNameRow, kFirstNameColumn)) return quit(ctx);
  }
  split_path(ctx);
  if (ctx.batch_mode) {
    select_analysis_silently(ctx);
  } else {
    run_dialog(ctx, dialog_screen(ctx));
    if (ctx.quit_request) return quit(ctx);
    // From here on every message of the run is shown on the form's prompt line.
    ctx.console = screen_console(*ctx.screen, ctx.console.reason);
  }

  if (Status s = load_definitions(ctx); s.is_failed()) return report_io_error(ctx, s);

  reset_run(ctx);

  ctx.main_circuit = true;
  // Cleared just before the read, because read_main_circuit only ever sets it.
  ctx.noise_request = false;
  if (Status s = read_main_circuit(ctx); s.is_failed()) return report_io_error(ctx, s);
  // Copied before write_deck runs; an empty label set leaves main_labels as it was.
  if (!ctx.circuit.labels(0).empty()) ctx.circuit.main_labels = ctx.circuit.labels(0);
  if (Status s = write_deck(ctx); s.is_failed()) return report_io_error(ctx, s);
  return RunEnd::kDeckWritten;
}

// A deliberate quit counts as success, like a written deck; input that ended early does not.
int exit_status(RunEnd end) { return end == RunEnd::kIoError || end == RunEnd::kInputEnded ? 1 : 0; }

}  // namespace qlx::exporter

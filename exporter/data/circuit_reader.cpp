#include "exporter/data/circuit_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "console/field_input.h"
#include "exporter/data/library.h"
#include "formats/circuit_file.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

using console::TextReader;

// Finds the kind whose name equals the text (exact, case-sensitive); 0 when none.
int find_kind(const RunContext& ctx, const std::string& name) {
  const auto& defs = ctx.kinds.definitions;
  for (int k = 1; k <= defs.kind_count() && k <= formats::kMaxKinds; ++k) {
    if (defs.kind_name(k) == name) return k;
  }
  return 0;
}

void undefined_component(RunContext& ctx, const std::string& kind_name, std::string_view circuit) {
  // The message ends in a carriage return on the screen; as a plain line it is one line.
  std::string message =
      fmt::format("* Component {} undefined in {}.CIR [Enter] to continue.", kind_name, circuit);
  if (ctx.console.err) ctx.console.err(message);
  if (ctx.console.wait_key) ctx.console.wait_key();
}

// The circuit model's table sizes; the reader counts what lies beyond them.
constexpr formats::CircuitReadLimits kModelLimits{kPinRows, kMaxNodeLabels, kBlockEntries,
                                                  kCurveRows, kCurveEntries, kCurveMasks};

void store_components(RunContext& ctx, const std::vector<formats::CircuitComponentRecord>& records,
                      std::string_view name, int cell) {
  CircuitModel& model = ctx.circuit;
  int stored = 0;
  int left_out = 0;
  int pins_left_out = 0;
  for (const formats::CircuitComponentRecord& record : records) {
    int kind = 0;
    if (!record.kind_name.empty()) {
      kind = find_kind(ctx, record.kind_name);
      if (kind == 0) undefined_component(ctx, record.kind_name, name);
    }
    if (kind == 0 || !ctx.kinds.is_exported(kind)) continue;
    if (stored >= kMaxComponents) {
      ++left_out;
      continue;
    }
    Component& component = model.component(++stored);
    component = Component{};
    component.kind = static_cast<std::int16_t>(kind);
    for (std::size_t k = 0; k < record.nodes.size(); ++k)
      component.pin_nodes[k] = static_cast<std::int16_t>(record.nodes[k]);
    if (record.last_pin >= kPinRows) ++pins_left_out;
    component.attribute_text = record.text;
  }
  model.count(cell) = static_cast<std::int16_t>(stored);
  if (left_out > 0) {
    model.left_out.push_back(fmt::format("* {} components of {}.CIR left out: a circuit holds at most {}.",
                                         left_out, name, kMaxComponents));
  }
  if (pins_left_out > 0) {
    model.left_out.push_back(fmt::format("* Pins beyond {} of {} components of {}.CIR left out.", kPinRows,
                                         pins_left_out, name));
  }
}

void store_labels(RunContext& ctx, const formats::CircuitRead& read, std::string_view name, int slot) {
  NodeLabelList& list = ctx.circuit.labels(slot);
  list.entries.clear();
  for (const formats::CircuitLabelRecord& label : read.file.labels)
    list.entries.push_back({static_cast<std::int16_t>(label.node), label.text});
  if (read.labels_left_out > 0) {
    ctx.circuit.left_out.push_back(fmt::format("* {} node labels of {}.CIR left out: a circuit holds at most {}.",
                                               read.labels_left_out, name, kMaxNodeLabels));
  }
}

void store_analysis_settings(RunContext& ctx, const formats::CircuitRead& read, std::string_view name) {
  CircuitModel& model = ctx.circuit;
  const formats::CircuitFile& file = read.file;
  static constexpr std::string_view kBlockNames[] = {"transient", "AC", "DC"};
  AnalysisBlock* blocks[] = {&model.transient_block, &model.ac_block, &model.dc_block};
  for (std::size_t b = 0; b < 3; ++b) {
    // Entries the file does not hold keep what they held.
    std::copy(file.blocks[b].begin(), file.blocks[b].end(), blocks[b]->begin());
    if (read.block_entries_left_out[b] > 0) {
      model.left_out.push_back(fmt::format("* {} {} block entries of {}.CIR left out: a block holds at most {}.",
                                           read.block_entries_left_out[b], kBlockNames[b], name, kBlockEntries));
    }
  }
  model.transient_options = file.option_letters[formats::kTransientBlock];
  model.ac_options = file.option_letters[formats::kAcBlock];
  model.dc_options = file.option_letters[formats::kDcBlock];
  if (model.ac_options.find('M') != std::string::npos) ctx.noise_request = true;

  for (std::size_t row = 0; row < file.curve_table.size(); ++row)
    std::copy(file.curve_table[row].begin(), file.curve_table[row].end(), model.curve_table[row].begin());
  for (std::size_t e = 0; e < file.curve_masks.size(); ++e)
    model.curve_masks[e] = static_cast<std::int16_t>(file.curve_masks[e]);
  if (read.curve_entries_left_out > 0) {
    model.left_out.push_back(fmt::format("* {} curve table entries of {}.CIR left out: the table holds {} x {}.",
                                         read.curve_entries_left_out, name, kCurveRows, kCurveEntries));
  }
}

int read_circuit(RunContext& ctx, TextReader& in, std::string_view name, int cell, int slot) {
  ctx.circuit.left_out.clear();
  const formats::CircuitRead read = formats::read_circuit_file(
      in, ctx.main_circuit ? formats::CircuitPart::kAnalysis : formats::CircuitPart::kComponents, kModelLimits);
  ctx.circuit.library_name = read.file.library_name;
  load_library_tables(ctx, ctx.circuit.library_name);
  if (ctx.io_error == kIoError) return -1;

  store_components(ctx, read.file.components, name, cell);
  store_labels(ctx, read, name, slot);
  if (ctx.main_circuit) store_analysis_settings(ctx, read, name);
  return 0;
}

}  // namespace

int read_circuit_file(RunContext& ctx, std::string_view name, int cell, int slot) {
  std::string path = ctx.circuit_path + std::string(name) + ".CIR";
  // A circuit name read out of a file must not lead out of the circuit's directory.
  bool plain = platform::is_plain_name(name);
  if (!plain) ctx.io_error = kIoError;
  if (!plain || ctx.slots.open_for_reading(path, console::kInputSlot) == kIoError) {
    if (ctx.main_circuit) ctx.report_file_name = path;
    return -1;
  }
  int result = read_circuit(ctx, ctx.slots.reader(console::kInputSlot), name, cell, slot);
  ctx.slots.close(console::kInputSlot);
  return result;
}

int read_circuit_text(RunContext& ctx, std::string text, std::string_view name, int cell, int slot) {
  TextReader in(std::move(text));
  return read_circuit(ctx, in, name, cell, slot);
}

}  // namespace qlx::exporter

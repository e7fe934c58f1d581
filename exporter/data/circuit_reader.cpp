#include "exporter/data/circuit_reader.h"

#include <fmt/format.h>

#include <string>

#include "console/field_input.h"
#include "exporter/data/library.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

using console::TextReader;

short read_count(TextReader& in) {
  short n = 0;
  in.read_number(n);
  return n;
}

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

void read_components(RunContext& ctx, TextReader& in, std::string_view name, int cell) {
  CircuitModel& model = ctx.circuit;
  short n = read_count(in);
  int stored = 0;
  int left_out = 0;
  int pins_left_out = 0;
  for (int record = 0; record < n; ++record) {
    std::string kind_name;
    in.read_field(kind_name);
    int kind = 0;
    if (!kind_name.empty()) {
      kind = find_kind(ctx, kind_name);
      if (kind == 0) undefined_component(ctx, kind_name, name);
    }
    bool keep = kind != 0 && ctx.kinds.is_exported(kind);
    if (keep && stored >= kMaxComponents) {
      keep = false;
      ++left_out;
    }
    Component* component = nullptr;
    if (keep) {
      ++stored;
      component = &model.component(stored);
      *component = Component{};
      component->kind = static_cast<std::int16_t>(kind);
    }
    in.skip_field();  // X
    in.skip_field();  // Y
    in.skip_field();  // R
    short p = read_count(in);
    for (int k = 0; k <= p; ++k) {
      short node = 0;
      in.read_number(node);
      if (!component) continue;
      if (k < kPinRows) {
        component->pin_nodes[static_cast<std::size_t>(k)] = node;
      } else if (k == kPinRows) {
        ++pins_left_out;
      }
    }
    // The attribute text is the rest of the record's line, commas included: a value
    // such as "10K, 1%" stays one text instead of spilling into the next record.
    std::string text;
    in.read_line(text);
    if (component) component->attribute_text = std::move(text);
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

void read_labels(RunContext& ctx, TextReader& in, std::string_view name, int slot) {
  read_count(in);  // item 7, always 0
  short t = read_count(in);
  NodeLabelList& list = ctx.circuit.labels(slot);
  list.entries.clear();
  int left_out = 0;
  for (int k = 1; k <= t; ++k) {
    const bool stored = list.count() < kMaxNodeLabels;
    // Past the end of the file a label beyond the table would be neither stored nor
    // in the file: the count is done.
    if (!stored && in.at_end()) break;
    in.skip_field();  // X
    in.skip_field();  // Y
    NodeLabel label;
    in.read_number(label.node);
    in.read_line(label.text);  // the rest of the line, commas included
    if (stored) {
      list.entries.push_back(std::move(label));
    } else {
      ++left_out;
    }
  }
  if (left_out > 0) {
    ctx.circuit.left_out.push_back(fmt::format("* {} node labels of {}.CIR left out: a circuit holds at most {}.",
                                               left_out, name, kMaxNodeLabels));
  }
}

int read_block(TextReader& in, AnalysisBlock& block) {
  short n = read_count(in);
  int left_out = 0;
  for (int e = 0; e <= n; ++e) {
    if (e >= kBlockEntries && in.at_end()) break;
    std::string entry;
    in.read_field(entry);
    if (e < kBlockEntries) {
      block[static_cast<std::size_t>(e)] = std::move(entry);
    } else {
      ++left_out;
    }
  }
  return left_out;
}

void read_analysis_settings(RunContext& ctx, TextReader& in, std::string_view name) {
  CircuitModel& model = ctx.circuit;
  static constexpr std::string_view kBlockNames[] = {"transient", "AC", "DC"};
  AnalysisBlock* blocks[] = {&model.transient_block, &model.ac_block, &model.dc_block};
  for (int b = 0; b < 3; ++b) {
    int left_out = read_block(in, *blocks[b]);
    if (left_out > 0) {
      model.left_out.push_back(fmt::format("* {} {} block entries of {}.CIR left out: a block holds at most {}.",
                                           left_out, kBlockNames[b], name, kBlockEntries));
    }
  }
  in.read_field(model.transient_options);
  in.read_field(model.ac_options);
  in.read_field(model.dc_options);
  if (model.ac_options.find('M') != std::string::npos) ctx.noise_request = true;

  short r = read_count(in);
  short k = read_count(in);
  int curves_left_out = 0;
  // Entries past the table are counted only as far as the file holds them, so a count
  // pair such as 32767 x 32767 in a short file costs nothing and claims nothing.
  for (int row = 0; row <= r; ++row) {
    if (row >= kCurveRows && in.at_end()) break;
    for (int e = 0; e <= k; ++e) {
      if (e >= kCurveEntries && in.at_end()) break;
      std::string entry;
      in.read_line(entry);
      if (row < kCurveRows && e < kCurveEntries) {
        model.curve_table[static_cast<std::size_t>(row)][static_cast<std::size_t>(e)] = std::move(entry);
      } else {
        ++curves_left_out;
      }
    }
  }
  short n = read_count(in);
  for (int e = 0; e <= n; ++e) {
    if (e >= kCurveMasks && in.at_end()) break;
    short mask = 0;
    in.read_number(mask);
    if (e < kCurveMasks) {
      model.curve_masks[static_cast<std::size_t>(e)] = mask;
    } else {
      ++curves_left_out;
    }
  }
  if (curves_left_out > 0) {
    model.left_out.push_back(fmt::format("* {} curve table entries of {}.CIR left out: the table holds {} x {}.",
                                         curves_left_out, name, kCurveRows, kCurveEntries));
  }
}

int read_circuit(RunContext& ctx, TextReader& in, std::string_view name, int cell, int slot) {
  ctx.circuit.left_out.clear();
  in.skip_field();
  in.skip_field();
  in.skip_field();
  in.read_field(ctx.circuit.library_name);
  load_library_tables(ctx, ctx.circuit.library_name);
  if (ctx.io_error == kIoError) return -1;

  read_components(ctx, in, name, cell);
  read_labels(ctx, in, name, slot);
  if (ctx.main_circuit) read_analysis_settings(ctx, in, name);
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

#include "exporter/subcircuits.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "console/text.h"
#include "exporter/data/circuit_reader.h"
#include "exporter/deck.h"
#include "exporter/element_walk.h"
#include "formats/circuit_file.h"
#include "exporter/model_cards.h"
#include "exporter/opamp_models.h"
#include "exporter/run_context.h"

namespace qlx::exporter {

namespace {

constexpr int kMaxPlacements = 25;

constexpr std::string_view kNoPinComment = "* {} of {}.CIR is no pin: a subcircuit has pins 1 to 8.";

// A label marks a pin of the circuit when its text names one and it lies on a node
// other than ground. Returns the 0-based pin, or -1 for a label that is not a pin.
int label_pin(const NodeLabel& label) {
  if (label.node <= 0) return -1;
  return formats::pin_of_label_text(label.text);
}

// A PIN label whose text names no pin 1..8 (PIN9, PIN11, PINX) was meant as a pin but
// connects nothing; the definition says so once for each such text.
void write_no_pin_comments(Deck& deck, const NodeLabelList& labels, const std::string& circuit) {
  std::vector<std::string_view> told;
  for (const NodeLabel& label : labels.entries) {
    if (!label.text.starts_with("PIN") || formats::pin_of_label_text(label.text) >= 0) continue;
    if (std::find(told.begin(), told.end(), label.text) != told.end()) continue;
    told.push_back(label.text);
    deck.write_text_line(fmt::format(kNoPinComment, label.text, circuit));
  }
}

// SPICE names cannot start with a digit; such a circuit name gets an "M" in front.
std::string spice_subcircuit_name(const std::string& name) {
  if (!name.empty() && name.front() >= '0' && name.front() <= '9') return "M" + name;
  return name;
}

// Every circuit processed for a definition gets a row of its own at the end of the
// subcircuit table, and the label slot of the same number, so a deeper hierarchy
// never overwrites the row of a circuit whose placements are still being written.
// Rows 1..25 of the initial table stay free: the instance writer reads placed
// circuits into the label slot of their column number only to take their pins.
int new_circuit_row(RunContext& ctx) {
  auto& table = ctx.subcircuits.table;
  const int row = static_cast<int>(table.size());
  table.emplace_back(kMaxPlacements + 1);
  return row;
}

// Reads a placed circuit into the cell and label slot, shows its undefined-component
// messages and notes a library file that fails in the deck's failure state. The file
// is parsed once for the run; a read for the labels only (the instance line's) does
// not store the components, which the definition's read stores before its walk.
bool read_placed_circuit(RunContext& ctx, const std::string& name, int cell, int slot, bool labels_only) {
  const CircuitRead read = read_circuit_file(ctx.kinds, ctx.library, ctx.circuit, ctx.circuit_path, name,
                                             {cell, slot, ctx.main_circuit, labels_only});
  if (read.outcome == CircuitRead::Outcome::kLibraryFailed) ctx.deck.library_failed(read.failed_file);
  ctx.console.undefined_components(read.undefined_components);
  return read.ok();
}

}  // namespace

std::int16_t& SubcircuitTables::count_at(int cell, int slot) {
  auto c = static_cast<std::size_t>(cell < 0 ? 0 : cell);
  auto s = static_cast<std::size_t>(slot < 0 ? 0 : slot);
  if (c >= count.size()) count.resize(c + 1);
  auto& row = count[c];
  if (s >= row.size()) row.resize(s + 1, 0);
  return row[s];
}

SubcircuitPlacement& SubcircuitTables::placement(int row, int column) {
  auto r = static_cast<std::size_t>(row < 0 ? 0 : row);
  auto q = static_cast<std::size_t>(column < 0 ? 0 : column);
  if (r >= table.size()) table.resize(r + 1);
  auto& cells = table[r];
  if (q >= cells.size()) cells.resize(q + 1);
  return cells[q];
}

void SubcircuitTables::clear() {
  for (auto& row : count) std::fill(row.begin(), row.end(), 0);
  for (auto& row : table) std::fill(row.begin(), row.end(), SubcircuitPlacement{});
  defined.clear();
}

void record_placement(RunContext& ctx, int component, int cell, int slot) {
  const Component& c = ctx.circuit.component(component);
  std::int16_t& count = ctx.subcircuits.count_at(cell, slot);
  if (count >= kMaxPlacements) {
    ctx.deck.line_buffer = fmt::format("* Subcircuit count of 25 has exceeded. Cannot load {}.", c.attribute_text);
    ctx.deck.write_whole_line();
    return;
  }
  ++count;
  SubcircuitPlacement& placement = ctx.subcircuits.placement(slot, count);
  placement = SubcircuitPlacement{};
  placement.name = c.attribute_text;
  placement.kind = c.kind;
  const auto pins = ctx.kinds.definitions.kind_pins(c.kind);
  for (int k = 0; k < pins.count && k < kPinRows; ++k) {
    placement.nodes[static_cast<std::size_t>(k)] = c.pin_nodes[static_cast<std::size_t>(k)];
  }
}

void write_instance_line(RunContext& ctx, int row, int column) {
  const SubcircuitPlacement placement = ctx.subcircuits.placement(row, column);
  const std::string name = console::trim_trailing(placement.name);
  if (!read_placed_circuit(ctx, name, row, column, true)) {
    ctx.deck.line_buffer = fmt::format("*IOError... Unable to open {}.CIR as a subcircuit.", name);
    ctx.deck.write_whole_line();
    return;
  }
  // Op-amps of the circuit just finished get their macro models before this line; one
  // that fails is a comment, noted in the deck's failure state.
  (void)flush_opamp_models(ctx.deck, ctx.library, ctx.opamp_macros, ctx.opamp_models, ctx.dialect(), false);
  const NodeLabelList& labels = ctx.circuit.labels(column);
  if (labels.empty()) {
    ctx.deck.line_buffer =
        fmt::format("* No PIN definitions in subcircuit {}.CIR. Cannot make connections.", name);
    ctx.deck.write_whole_line();
    return;
  }
  std::string& line = ctx.deck.line_buffer;
  line.clear();
  ctx.walk.generated_names.append_next(line, ctx.walk.name_counters, kLetterX);
  const auto order = ctx.kinds.definitions.spice_pins(placement.kind);
  for (const NodeLabel& label : labels.entries) {
    const int pin = label_pin(label);
    if (pin < 0) continue;
    // The placing kind's pin order gives the pin of the placing component that is
    // wired to this pin of the placed circuit; a position it leaves open is ground.
    const int row_of_pin = order[static_cast<std::size_t>(pin)];
    const int node = row_of_pin >= 0 ? placement.nodes[static_cast<std::size_t>(row_of_pin)] : 0;
    line += ' ';
    append_int(line, node);
  }
  line += ' ';
  line += spice_subcircuit_name(name);
  line += ' ';
  ctx.deck.write_whole_line();
}

void write_definition(RunContext& ctx, int row, int column) {
  const std::string name = console::trim_trailing(ctx.subcircuits.placement(row, column).name);
  auto& defined = ctx.subcircuits.defined;
  if (std::find(defined.begin(), defined.end(), name) != defined.end()) return;
  // Listed before anything is read, so a circuit that places itself ends here.
  defined.push_back(name);

  const int own_row = new_circuit_row(ctx);
  if (!read_placed_circuit(ctx, name, row, own_row, false)) return;  // the instance line said why
  const NodeLabelList& labels = ctx.circuit.labels(own_row);
  if (labels.empty()) return;

  const std::string spice_name = spice_subcircuit_name(name);
  std::string line = fmt::format(".SUBCKT {}  ", spice_name);
  for (const NodeLabel& label : labels.entries) {
    if (label_pin(label) >= 0) line += fmt::format("{} ", label.node);
  }
  ctx.deck.line_buffer = std::move(line);
  ctx.deck.write_whole_line();
  write_no_pin_comments(ctx.deck, labels, name);

  if (walk_elements(ctx, row, own_row).is_failed()) return;

  const int placed = ctx.subcircuits.count_at(row, own_row);
  for (int k = 1; k <= placed; ++k) write_instance_line(ctx, own_row, k);
  // Also a circuit that places nothing defines its op-amp models inside itself.
  (void)flush_opamp_models(ctx.deck, ctx.library, ctx.opamp_macros, ctx.opamp_models, ctx.dialect(), false);
  if (!ctx.models.entries.empty()) {
    write_model_cards(ctx.deck, ctx.library, ctx.models, ctx.settings.options, ctx.dialect());
    if (ctx.deck.write_failed()) return;
    ctx.models.entries.clear();
    ctx.models.generated.clear();
  }
  ctx.deck.write_text_line(".ENDS  " + spice_name);

  for (int k = 1; k <= placed; ++k) write_definition(ctx, own_row, k);
}

}  // namespace qlx::exporter

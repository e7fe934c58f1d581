#include "exporter/element_lines.h"

#include <cstring>

#include <fmt/format.h>

#include "console/leading_number.h"
#include "console/name_table.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_rules.h"
#include "exporter/element_walk.h"
#include "exporter/line_piece.h"
#include "exporter/model_table.h"
#include "exporter/run_context.h"
#include "exporter/sources.h"
#include "exporter/spice_number.h"
#include "exporter/text_slots.h"

namespace qlx::exporter {

Status missing_model(Deck& deck, const AliasLookup& lookup) {
  switch (lookup.status) {
    case AliasStatus::kNoName:
      deck.write_text_line(lookup.comment);
      return Status::ok();
    case AliasStatus::kNotFound:
      deck.line_buffer = lookup.comment;
      return Status::ok();
    case AliasStatus::kFailed:
      deck.library_failed(lookup.failed_file);
      return Status::failed(lookup.failed_file);
    case AliasStatus::kFound: break;
  }
  return Status::ok();
}

RecordTexts::Text& record_text(RunContext& ctx, RecordTexts::Table table, int record) {
  const formats::ParameterFile* file = ctx.library.cached_kind == kNoCachedKind ? nullptr : ctx.library.parameters;
  return ctx.walk.record_texts.of(table, file, record);
}

namespace {

// Records which analysis inputs a source of the main circuit is, from the AC input
// specification and the two DC sweep specifications. Returns true for the AC input.
bool record_analysis_inputs(RunContext& ctx, const Component& c) {
  if (!ctx.main_circuit) return false;
  const int s0 = c.pin_nodes[0];
  const int s1 = c.pin_nodes[1];
  const std::string& name = c.element_name;
  bool ac_input = false;
  for (char letter : ctx.analysis_letters) {
    if (letter == 'A') {
      if (node_specification_match(ctx.walk.main_labels, ctx.circuit.ac_block[7], s0, s1)) {
        ac_input = true;
        ctx.inputs.ac_input_source = name;
      }
    } else if (letter == 'D') {
      // Sweep 2 is specified by DC entries 0..2, sweep 1 by entries 3..5.
      if (node_specification_match(ctx.walk.main_labels, ctx.circuit.dc_block[2], s0, s1))
        ctx.inputs.dc_sweep_source2 = name;
      if (node_specification_match(ctx.walk.main_labels, ctx.circuit.dc_block[5], s0, s1))
        ctx.inputs.dc_sweep_source1 = name;
    }
  }
  return ac_input;
}

// The element name, the output pair, then the voltage source whose current controls
// the element: the element between the control nodes in the branch table. A
// controlling element that is not a voltage source turns the line into a warning
// comment.
void add_controlling_source_form(RunContext& ctx, LineText& line, const Component& c, bool linear_form) {
  const BranchTable& table = ctx.branch_table();
  const std::string_view control = branch_lookup(ctx.walk.main_labels, table, c.pin_nodes[2], c.pin_nodes[3]);
  if (control.empty() || control[0] != 'V') line.add("* Warning: ");
  add_name(line, c.element_name);
  add_nodes(line, ctx.walk.node_texts, c.pin_nodes.data(), 2);
  if (!linear_form) line.add(" POLY(1) ");
  line.add(control);
  line.add(' ');
}

// The value, then the coefficient (parts per million per degree in the text) as the
// instance parameter " tc1=".
void add_temperature_parameter(RunContext& ctx, LineText& line, const SlashViews& parts) {
  line.add(' ');
  line.add(parts.part1);
  add_value(line, ctx.deck, " tc1=", static_cast<float>(spice_number(parts.part3) / 1000000.0));
}

// The text a temperature model is registered by: the letter, "/" and the coefficient.
std::string temperature_model_text(char letter, const SlashViews& parts) {
  std::string text(1, letter);
  text += '/';
  text += parts.part3;
  return text;
}

}  // namespace

bool add_other_prefix(RunContext& ctx, LineText& line, const Component& c, formats::NodeList node_list,
                      bool linear_form) {
  NodeTexts& texts = ctx.walk.node_texts;
  using formats::NodeList;
  switch (node_list) {
    case NodeList::kTwo:
    case NodeList::kThree:
    case NodeList::kFour:
      // add_element_prefix writes all but the POLY(1) form itself.
      add_name(line, c.element_name);
      if (node_list == NodeList::kFour && !linear_form) {
        add_nodes(line, texts, c.pin_nodes.data(), 2);
        line.add(" POLY(1)");
        add_nodes(line, texts, c.pin_nodes.data() + 2, 2);
      } else {
        const std::size_t count = node_list == NodeList::kTwo ? 2 : node_list == NodeList::kThree ? 3 : 4;
        add_nodes(line, texts, c.pin_nodes.data(), count);
      }
      return false;
    case NodeList::kSource:
    case NodeList::kWaveformSource: {
      add_name(line, c.element_name);
      add_nodes(line, texts, c.pin_nodes.data(), 2);
      const bool ac_input = record_analysis_inputs(ctx, c);
      // A pulse or sine input carries its AC marker before the waveform; batteries and
      // current sources put it after their value.
      if (ac_input && node_list == NodeList::kWaveformSource) line.add(" AC 1 ");
      return ac_input;
    }
    case NodeList::kControlled: add_controlling_source_form(ctx, line, c, linear_form); return false;
    case NodeList::kNameOnly: line.add(c.element_name); return false;
  }
  return false;
}

bool element_prefix(RunContext& ctx, int component, formats::NodeList node_list, bool linear_form) {
  LineText line(ctx.deck.line_buffer);
  const bool ac_input = add_element_prefix(ctx, line, ctx.circuit.component(component), node_list, linear_form);
  line.finish();
  return ac_input;
}

void resistor_line(RunContext& ctx, const Component& c) {
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, formats::NodeList::kTwo);
  const SlashViews parts = slash_parts(c.attribute_text);
  if (parts.part3.empty()) {
    line.add(' ').add(parts.part1);
  } else if (const Dialect& dialect = ctx.dialect(); dialect.rlc_temperature_parameters) {
    add_temperature_parameter(ctx, line, parts);
  } else if (!dialect.rlc_temperature_models) {
    line.add(' ').add(parts.part1);
    // The coefficient is written in parts per million per degree.
    add_value(line, ctx.deck, " TC=", static_cast<float>(spice_number(parts.part3) / 1000000.0));
  } else {
    line.add(generated_model_name(ctx.models, ctx.walk.name_counters, kLetterR, temperature_model_text('R', parts)));
    line.add(' ').add(parts.part1);
  }
  ctx.deck.write_line_text(line);
}

void inductor_or_capacitor_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row) {
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, row.node_list);
  const SlashViews parts = slash_parts(c.attribute_text);
  const Dialect& dialect = ctx.dialect();
  // Without temperature models an inductor or a capacitor has no coefficient.
  if (dialect.rlc_temperature_models && !parts.part3.empty()) {
    if (row.number == formats::kClassInductor)
      line.add(generated_model_name(ctx.models, ctx.walk.name_counters, kLetterL, temperature_model_text('L', parts)));
    else
      line.add(generated_model_name(ctx.models, ctx.walk.name_counters, kLetterC, temperature_model_text('C', parts)));
  }
  if (dialect.rlc_temperature_parameters && !parts.part3.empty()) {
    add_temperature_parameter(ctx, line, parts);
  } else {
    line.add(' ').add(parts.part1);
  }
  ctx.deck.write_line_text(line);
}

namespace {

// Registers the library model of an element of the circuit being walked and gives the
// name its line carries: the model name rule applied once (the card carries the same
// name), or the model's own name when that name denotes another model, after the
// comment that says so. The name is the model table entry's, valid until the table
// changes: the caller puts it in the element line at once. (The component's text is
// left as it was: nothing reads it after its line, and the next walk copies the texts
// from the circuit's parse again.)
std::string_view library_model_name(RunContext& ctx, const formats::ElementClassRow& row, int record,
                                    std::string_view text) {
  const LibraryModelName given = register_library_model_of_text(
      ctx.models, ctx.library.library_name, static_cast<std::int16_t>(row.model_kind),
      static_cast<std::int16_t>(record), row.model_type, text);
  if (!given.comment.empty()) ctx.deck.write_text_line(given.comment);
  return given.name;
}

}  // namespace

Status semiconductor_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row) {
  const AliasLookup lookup = lookup_alias(ctx.library, row.model_kind, c.attribute_text);
  if (lookup.status != AliasStatus::kFound) return missing_model(ctx.deck, lookup);
  const std::string_view model = library_model_name(ctx, row, lookup.record, c.attribute_text);
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, row.node_list);
  line.add(model);
  ctx.deck.write_line_text(line);
  return Status::ok();
}

Status mos_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row) {
  const AliasLookup lookup = lookup_alias(ctx.library, row.model_kind, c.attribute_text);
  if (lookup.status != AliasStatus::kFound) return missing_model(ctx.deck, lookup);
  const int record = lookup.record;
  const std::string_view model = library_model_name(ctx, row, record, c.attribute_text);

  auto value = [&](int p) { return parameter(ctx.library, 0, p, record); };
  // The geometry is the record's: its text is made once.
  RecordTexts::Text& geometry = record_text(ctx, RecordTexts::kMosGeometry, record);
  if (!geometry.made) {
    static constexpr std::pair<std::string_view, int> kGeometry[] = {
        {" L=", 7}, {" W=", 8}, {" AD=", 9}, {" AS=", 10}, {" PD=", 11}, {" PS=", 12},
    };
    for (const auto& [label, p] : kGeometry)
      if (const float v = value(p); v != 0.0f) ctx.deck.append_value(geometry.text, label, v);
    // 1 is SPICE's own default number of squares, so it is left out like 0.
    static constexpr std::pair<std::string_view, int> kSquares[] = {{" NRD=", 13}, {" NRS=", 14}};
    for (const auto& [label, p] : kSquares)
      if (const float v = value(p); v != 0.0f && v != 1.0f) ctx.deck.append_value(geometry.text, label, v);
    geometry.made = true;
  }
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, row.node_list);
  line.add(' ').add(model).add(geometry.text);
  ctx.deck.write_line_text(line);

  if (ctx.settings.options.mos_model_level == 0) {
    // Level 0 models the gate and drain capacitances as separate capacitors.
    const std::string& name = c.element_name;
    const int s0 = c.pin_nodes[0], s1 = c.pin_nodes[1];
    const int s2 = c.pin_nodes[2], s3 = c.pin_nodes[3];
    ctx.deck.write_text_line(fmt::format("CGD{}  {}  {} {}", name, s1, s0, format_g(value(43))));
    ctx.deck.write_text_line(fmt::format("CGS{}  {}  {} {}", name, s1, s2, format_g(value(44))));
    ctx.deck.write_text_line(fmt::format("CGB{}  {}  {} {}", name, s1, s3, format_g(value(45))));
    ctx.deck.write_text_line(fmt::format("CDB{}  {}  {} {}", name, s0, s3, format_g(value(46))));
    // An empty line ends the transistor and its capacitors.
    ctx.deck.write_text_line({});
  }
  return Status::ok();
}

void transformer_line(RunContext& ctx, const Component& c) {
  const SlashViews parts = slash_parts(c.attribute_text);
  if (parts.part1.empty() || parts.part2.empty() || parts.part3.empty()) {
    ctx.deck.line_buffer = "* Values for transformer not fully specified.";
    return;
  }
  // The two windings take the next two generated inductor names.
  const int primary = ++ctx.walk.name_counters[kLetterL];
  const int secondary = ++ctx.walk.name_counters[kLetterL];
  {
    LineText line(ctx.deck.line_buffer);
    add_name(line, c.element_name);
    LinePiece names;
    names.add(" L").add_number(primary).add(" L").add_number(secondary).add(' ');
    line.add(names.view()).add(parts.part3);
    ctx.deck.write_line_text(line);
  }
  // "Ln  a  b  value" for each winding: the nodes' texts end in one blank.
  auto winding = [&](int number, std::size_t first_node, std::string_view value) {
    LineText line(ctx.deck.line_buffer);
    LinePiece name;
    name.add('L').add_number(number);
    line.add(name.view());
    add_nodes(line, ctx.walk.node_texts, c.pin_nodes.data() + first_node, 2);
    line.add(' ').add(value);
    ctx.deck.write_line_text(line);
  };
  winding(primary, 0, parts.part1);
  winding(secondary, 2, parts.part2);
}

void write_mutual_inductance_lines(RunContext& ctx, int slot) {
  const NodeLabelList& labels = ctx.circuit.labels(slot);
  if (labels.empty() || ctx.walk.inductors.empty()) return;
  constexpr std::string_view kMutual = "MUTUAL:";
  const std::vector<InductorEntry>& inductors = ctx.walk.inductors;
  TextSlots& by_name = ctx.walk.inductor_names;
  auto same_byte = [](char ch) { return ch; };
  // The first inductor of the name; nullptr for none.
  auto first_named = [&](std::string_view name) -> const InductorEntry* {
    const int k = by_name.find(text_hash(name, same_byte),
                               [&](int e) { return console::same_key(inductors[static_cast<std::size_t>(e)].name, name); });
    return k < 0 ? nullptr : &inductors[static_cast<std::size_t>(k)];
  };
  bool indexed = false;
  for (const NodeLabel& label : labels.entries) {
    // Most labels are net names: their first letter turns them away.
    if (label.text.empty() || label.text[0] != kMutual[0] || !std::string_view(label.text).starts_with(kMutual))
      continue;
    if (!indexed) {
      // The inductors are indexed by name at the first coupling.
      by_name.clear();
      for (std::size_t k = 0; k < inductors.size(); ++k)
        if (!first_named(inductors[k].name)) by_name.insert(text_hash(inductors[k].name, same_byte), static_cast<int>(k));
      indexed = true;
    }
    const SlashViews parts = slash_parts(std::string_view(label.text).substr(kMutual.size()));
    const InductorEntry* m = first_named(parts.part1);
    const InductorEntry* n = first_named(parts.part2);
    if (!m || !n) continue;
    LineText line(ctx.deck.line_buffer);
    line.add(ctx.walk.generated_names.next(ctx.walk.name_counters, kLetterK));
    line.add(' ');
    add_name(line, ctx.circuit.component(m->component).element_name);
    line.add(' ');
    add_name(line, ctx.circuit.component(n->component).element_name);
    line.add(' ').add(parts.part3);
    ctx.deck.write_line_text(line);
  }
}

}  // namespace qlx::exporter

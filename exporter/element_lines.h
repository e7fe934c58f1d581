// The element lines of the element pass: the element prefix that starts every line and
// the handlers of the element classes. A handler writes the element line it puts
// together, or leaves its line (or a comment line) in the line buffer, or leaves the
// buffer empty; the pass writes what is left.
#pragma once

#include "exporter/data/library.h"
#include "exporter/data/status.h"
#include "exporter/deck.h"
#include "exporter/element_walk.h"
#include "exporter/line_piece.h"
#include "exporter/run_context.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

struct RunContext;

// What an element line does with an alias lookup that found no record: the not-found
// comment stands in for the element line; the warning of an empty name is written at
// once and the element line stays empty. A library file that could not be loaded is
// noted in the deck's failure state and returned.
Status missing_model(Deck& deck, const AliasLookup& lookup);

// Replaces the line buffer by the element name of component i and its node list:
// "  %d  %d " for two-pole elements, three or four nodes for transistors, transmission
// lines and voltage-controlled sources ("  POLY(1) " before the control pair when the
// linear form flag is false), the controlling voltage source form for current-controlled
// sources and switches. For sources in the main circuit it also records the analysis
// inputs; returns true when the component is the AC input (a waveform source then
// already carries " AC 1 ").
bool element_prefix(RunContext& ctx, int component, formats::NodeList node_list, bool linear_form = true);

// The record's text of the table in the current parameter file (RecordTexts::of):
// `made` is false when the caller is to fill it in (and set it).
RecordTexts::Text& record_text(RunContext& ctx, RecordTexts::Table table, int record);

// Pieces of element lines.
// The element name, in one fixed-width store when it is short.
[[gnu::always_inline]] inline void add_name(LineText& line, const std::string& name) {
  if (name.size() <= kShortCopy)
    line.end_at(copy_short_text(line.room(kShortCopy), name));
  else
    line.add(name);
}

// The nodes' texts, "  n" each, then one blank.
[[gnu::always_inline]] inline void add_nodes(LineText& line, NodeTexts& texts, const std::int16_t* nodes,
                                             std::size_t count) {
  line.end_at(texts.write(line.room(NodeTexts::kRoom), nodes, count));
}

// The label, then the "%G" text of the value.
inline void add_value(LineText& line, Deck& deck, std::string_view label, float value) {
  line.add(label);
  line.end_at(deck.write_value(line.room(kGTextSize), value));
}

// The "%G" text of a value computed in double precision.
inline void add_g(LineText& line, double value) {
  char* const out = line.room(kGTextSize);
  line.end_at(out + g_text(value, out));
}

// element_prefix of the node lists that need more than the name and nodes: sources,
// controlled sources, the POLY(1) form and a name alone.
bool add_other_prefix(RunContext& ctx, LineText& line, const Component& c, formats::NodeList node_list,
                      bool linear_form);

// element_prefix put at the start of a line text, for the handler to go on with.
// Inlined: the name and two to four nodes of most lines are a few stores.
// The component is given as the caller has it at hand.
[[gnu::always_inline]] inline bool add_element_prefix(RunContext& ctx, LineText& line, const Component& c,
                                                     formats::NodeList node_list, bool linear_form = true) {
  using formats::NodeList;
  std::size_t count = 0;
  if (node_list == NodeList::kTwo) count = 2;
  else if (node_list == NodeList::kThree) count = 3;
  else if (node_list == NodeList::kFour && linear_form) count = 4;
  // Only the main circuit's sources can be analysis inputs.
  else if ((node_list == NodeList::kSource || node_list == NodeList::kWaveformSource) && !ctx.main_circuit) count = 2;
  if (count == 0) return add_other_prefix(ctx, line, c, node_list, linear_form);
  add_name(line, c.element_name);
  add_nodes(line, ctx.walk.node_texts, c.pin_nodes.data(), count);
  return false;
}

// Handlers of the passive and semiconductor classes. Those with a library lookup fail
// when a library file cannot be loaded (the pass then ends at once).
void resistor_line(RunContext& ctx, const Component& c);
void inductor_or_capacitor_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row);
Status semiconductor_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row);
Status mos_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row);
void transformer_line(RunContext& ctx, const Component& c);
void write_mutual_inductance_lines(RunContext& ctx, int slot);

}  // namespace qlx::exporter

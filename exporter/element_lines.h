// The element lines of the element pass: the element prefix that starts every line and
// the handlers of the element classes. A handler leaves its element line (or a comment
// line) in the line buffer, or leaves the buffer empty; the pass writes it.
#pragma once

#include "exporter/run_context.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

// Nodes s0..s3 of component i: its pin node rows 0..3 in SPICE order.
int spice_node(const RunContext& ctx, int component, int position);

// Replaces the line buffer by the element name of component i and its node list:
// "  %d  %d " for two-pole elements, three or four nodes for transistors, transmission
// lines and voltage-controlled sources ("  POLY(1) " before the control pair when the
// linear form flag is false), the controlling voltage source form for current-controlled
// sources and switches. For sources in the main circuit it also records the analysis
// inputs; returns true when the component is the AC input (a waveform source then
// already carries " AC 1 ").
bool element_prefix(RunContext& ctx, int component, formats::NodeList node_list, bool linear_form = true);

// Handlers of the passive and semiconductor classes. Those with a library lookup return
// false when it failed with the I/O error flag at kIoError (the pass then ends at once).
void resistor_line(RunContext& ctx, int component);
void inductor_or_capacitor_line(RunContext& ctx, int component, const formats::ElementClassRow& row);
bool semiconductor_line(RunContext& ctx, int component, const formats::ElementClassRow& row);
bool mos_line(RunContext& ctx, int component, const formats::ElementClassRow& row);
void transformer_line(RunContext& ctx, int component);
void write_mutual_inductance_lines(RunContext& ctx, int slot);

}  // namespace qlx::exporter

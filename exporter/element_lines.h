// The element lines of the element pass: the element prefix that starts every line and
// the handlers of the element classes. A handler leaves its element line (or a comment
// line) in the line buffer, or leaves the buffer empty; the pass writes it.
#pragma once

#include "exporter/run_context.h"

namespace qlx::exporter {

// Prefix codes of the two switch forms; the element classes use their own numbers.
inline constexpr int kPrefixVSwitch = -5;
inline constexpr int kPrefixISwitch = -4;

// Nodes s0..s3 of component i: its pin node rows 0..3 in SPICE order.
int spice_node(const RunContext& ctx, int component, int position);

// Replaces the line buffer by the element name of component i and the node list of the
// prefix code: "  %d  %d " for two-pole elements, three or four nodes for transistors,
// transmission lines and voltage-controlled sources ("  POLY(1) " before the control
// pair when the linear form flag is FALSE), the controlling voltage source form for
// current-controlled sources and switches. For sources (1, 13, 17, 21) in the main
// circuit it also records the analysis inputs; returns TRUE when the component is the
// AC input (classes 13 and 17 then already carry " AC 1 ").
bool element_prefix(RunContext& ctx, int component, int prefix_code, bool linear_form = true);

// Handlers of the passive and semiconductor classes. Those with a library lookup return
// FALSE when it failed with the I/O error flag at 103 (the pass then ends at once).
void resistor_line(RunContext& ctx, int component);
void inductor_or_capacitor_line(RunContext& ctx, int component, int element_class);
bool semiconductor_line(RunContext& ctx, int component, int element_class);
bool mos_line(RunContext& ctx, int component, int element_class);
void transformer_line(RunContext& ctx, int component);
void write_mutual_inductance_lines(RunContext& ctx, int slot);

}  // namespace qlx::exporter

// What the analysis sections share (with the slash split and the branch lookup of the
// element translation): the output variable text and the temperature card, and
// the three sections that the analysis section calls by analysis type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exporter/element_rules.h"
#include "exporter/ngspice_cards.h"
#include "exporter/run_context.h"
#include "exporter/sources.h"

namespace qlx::exporter::analysis {

// Appends the output variable of a node text to the line: " %s(%s,%s) " with the
// quantity and parts 1 and 2 when part 2 reads as a non-zero integer, else " %s(%s) "
// with part 1. A node text that (without trailing blanks) is the text of a main
// circuit node label is first replaced, in place, by that label's node number.
void append_output_variable(std::string& line, const NodeLabelList& main_labels, std::string& node_text,
                            std::string_view quantity);

// The ".TEMP " card of a temperature text "high/low/step": the whole-number list from
// low up to high, or the high text alone when low or step is empty. The list ends
// where a step would not raise the temperature. With control_block, a list of more
// than one temperature becomes a comment keeping it and a control block that runs
// every analysis at each temperature (ngspice_cards.h); one temperature stays a card.
void write_temperature_card(Deck& deck, std::string_view temperature_text, bool control_block = false);

// The ".TRAN" card of a non-empty timing text "stop/start/step". Without a step text
// the step is (stop - start) / 100 in " %G " form.
std::string transient_card(std::string_view timing_text, bool uic_request);

// The AC section's sweep line for a frequency range "high/low" and a minimum accuracy
// text: the ".AC  DEC" card or the comment saying what is missing.
std::string ac_frequency_line(std::string_view frequency_range, std::string_view accuracy_text);

// The analyses of a type 1..7: types 1, 4, 6, 7 have a transient part; 2, 3, 4, 7 an
// AC part; 2, 5, 6, 7 a DC part.
bool has_transient(int analysis_type);
bool has_ac(int analysis_type);
bool has_dc(int analysis_type);

// The current vector of an element in a dialect that prints currents as the simulator
// names them; none for an element without one, and none for a device current in a deck
// with an AC analysis (the .SAVE card that keeps it draws a warning in the AC run).
std::optional<NgspiceCurrent> device_current(const RunContext& ctx, std::string_view element_name);

void write_transient_section(RunContext& ctx);
void write_ac_section(RunContext& ctx);
void write_dc_section(RunContext& ctx);

}  // namespace qlx::exporter::analysis

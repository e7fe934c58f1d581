// Sources, switches and controlled sources: their element lines, the analysis inputs
// they record for the analysis cards (AC input source, DC sweep sources, UIC request),
// and the node pair rules that the analysis cards share.
#pragma once

#include <string>
#include <string_view>

#include "exporter/run_context.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

// TRUE when the node text names the node pair (a, b) in either order: a label text
// of the main circuit stands for (its node, 0), anything else is read as "n1/n2".
bool node_specification_match(const RunContext& ctx, std::string_view specification, int a, int b);

// The element name of the first "%s/%d/%d" entry of the branch table between nodes a
// and b (either order), or "*NotFound*".
inline constexpr std::string_view kNotFound = "*NotFound*";
std::string branch_lookup(const RunContext& ctx, const BranchTable& table, int a, int b);

// Handlers of the element pass. Those with a library lookup return FALSE when the
// lookup failed with the I/O error flag at 103 (the pass then ends at once).
void plain_source_line(RunContext& ctx, int component, const formats::ElementClassRow& row);
bool pulse_source_line(RunContext& ctx, int component);
bool sine_source_line(RunContext& ctx, int component);
// `linear_form` is the pass's linear form flag: the POLY(1) form sets it FALSE.
bool polynomial_source_line(RunContext& ctx, int component, bool& linear_form);
void switch_line(RunContext& ctx, int component);
void transmission_line(RunContext& ctx, int component);

inline constexpr std::string_view kUserSourceComment = "* SPICE does not support User Sources.";
inline constexpr std::string_view kUserFunctionComment = "* SPICE does not support User Functions.";

}  // namespace qlx::exporter

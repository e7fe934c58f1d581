#include "exporter/sources.h"

#include <cmath>

#include <fmt/format.h>

#include "console/leading_number.h"
#include "console/text.h"
#include "exporter/data/library.h"
#include "exporter/deck_line.h"
#include "exporter/element_lines.h"
#include "exporter/element_rules.h"
#include "exporter/element_walk.h"
#include "exporter/model_table.h"

namespace qlx::exporter {

bool node_specification_match(const RunContext& ctx, std::string_view specification, int a, int b) {
  int first = 0;
  int second = 0;
  bool labelled = false;
  const std::string trimmed = console::trim_trailing(specification);
  for (const NodeLabel& label : ctx.circuit.main_labels.entries) {
    if (label.text == trimmed) {
      first = label.node;
      labelled = true;
      break;
    }
  }
  if (!labelled) {
    const SlashParts parts = slash_split(specification);
    first = console::parse_number(parts.part1);
    second = console::parse_number(parts.part2);
  }
  return (a == first && b == second) || (a == second && b == first);
}

std::string branch_lookup(const RunContext& ctx, const BranchTable& table, int a, int b) {
  for (const std::string& entry : table.entries) {
    const auto slash = entry.find('/');
    if (slash == std::string::npos) continue;
    if (node_specification_match(ctx, std::string_view(entry).substr(slash + 1), a, b))
      return entry.substr(0, slash);
  }
  return std::string(kNotFound);
}

void plain_source_line(RunContext& ctx, int component, const formats::ElementClassRow& row) {
  const SlashParts parts = slash_split(ctx.circuit.component(component).attribute_text);
  const bool ac_input = element_prefix(ctx, component, row.node_list);
  ctx.line_buffer += parts.part1;
  if (ac_input) ctx.line_buffer += " AC 1 ";
}

namespace {

// Looks the component's text up in a source model kind. -1 when it is not there (the
// lookup's comment is then in the line buffer) or when the library failed (flag 103).
int source_record(RunContext& ctx, int component, int kind) {
  return lookup_alias(ctx, kind, ctx.circuit.component(component).attribute_text);
}

}  // namespace

bool pulse_source_line(RunContext& ctx, int component) {
  const int record = source_record(ctx, component, formats::kPul);
  if (record < 0) return ctx.io_error != kIoError;
  std::array<float, 7> times{};
  for (int p = 0; p < 7; ++p) times[static_cast<std::size_t>(p)] = parameter(ctx, 0, p, record);
  const std::array<float, 7> values = pulse_values(times);
  element_prefix(ctx, component, formats::element_class_row(formats::kClassPulseSource).node_list);
  const Brackets& brackets = ctx.dialect().pulse;
  ctx.line_buffer += " PULSE ";
  ctx.line_buffer += brackets.open;
  for (float v : values) append_value(ctx, " ", v);
  ctx.line_buffer += brackets.close;
  return true;
}

bool sine_source_line(RunContext& ctx, int component) {
  const int record = source_record(ctx, component, formats::kSin);
  if (record < 0) return ctx.io_error != kIoError;
  const float frequency = parameter(ctx, 0, 0, record);
  const float amplitude = parameter(ctx, 0, 1, record);
  const float offset = parameter(ctx, 0, 2, record);
  const float phase = parameter(ctx, 0, 3, record);
  const float resistance = parameter(ctx, 0, 4, record);
  const float delay = sine_delay(phase, frequency);
  if (resistance > 1.0f) {
    write_text_line(ctx, fmt::format("* Warning: SPICE does not include the {} OHMS Resistance found in the QLX",
                                     format_g(resistance)));
    write_text_line(ctx, "* Library of the following Sine Source. Your SPICE output may vary slightly.");
  }
  element_prefix(ctx, component, formats::element_class_row(formats::kClassSineSource).node_list);
  const Brackets& brackets = ctx.dialect().sine;
  ctx.line_buffer += "SIN ";
  ctx.line_buffer += brackets.open;
  ctx.line_buffer += fmt::format(" {} {} {} {} ", format_g(offset), format_g(amplitude),
                                 format_g(frequency), format_g(delay));
  ctx.line_buffer += brackets.close;
  return true;
}

bool polynomial_source_line(RunContext& ctx, int component, bool& linear_form) {
  const int record = source_record(ctx, component, formats::kPol);
  if (record < 0) return ctx.io_error != kIoError;
  std::array<float, 9> p{};
  for (int j = 0; j < 9; ++j) p[static_cast<std::size_t>(j)] = parameter(ctx, 0, j, record);
  const PolyCoefficients coefficients = poly_coefficients(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
  linear_form = !coefficients.poly_form;

  // The source kind: 0 voltage-controlled current, 1 current-controlled current,
  // 2 voltage-controlled voltage, anything else current-controlled voltage source.
  const double kind = std::floor(static_cast<double>(p[8]));
  int source_class = formats::kClassCcvs;
  if (kind == 0.0 || kind == 2.0) {
    if (p[7] != 0.0f) {
      write_text_line(ctx, "* The input operator of the next Poly Source can only be a voltage difference.");
      write_text_line(ctx, "* The output of the SPICE program may differ.");
    }
    source_class = kind == 0.0 ? formats::kClassVccs : formats::kClassVcvs;
  } else if (kind == 1.0) {
    source_class = formats::kClassCccs;
  }
  // The line takes the node list of the controlled source the record describes.
  element_prefix(ctx, component, formats::element_class_row(source_class).node_list, linear_form);
  if (coefficients.poly_form) {
    for (int j = 0; j <= coefficients.highest; ++j)
      ctx.line_buffer += " " + format_g(coefficients.c[static_cast<std::size_t>(j)]);
  } else {
    ctx.line_buffer += p[0] != 0.0f ? " " + format_g(p[0]) : std::string(" 1");
  }
  return true;
}

void switch_line(RunContext& ctx, int component) {
  if (!ctx.dialect().switch_elements) {
    ctx.line_buffer = ctx.dialect().no_switch_comment;
    return;
  }
  // Switches start from their initial conditions, so the transient card asks for UIC.
  if (ctx.main_circuit) ctx.uic_request = true;
  const std::string& text = ctx.circuit.component(component).attribute_text;
  const char first = text.empty() ? '\0' : text[0];
  if (first == 'V') {
    element_prefix(ctx, component, formats::NodeList::kFour);
    append_generated_model_reference(ctx, kLetterS, text);
  } else if (first == 'I') {
    element_prefix(ctx, component, formats::NodeList::kControlled);
    append_generated_model_reference(ctx, kLetterW, text);
  } else {
    ctx.line_buffer = "* No model for Time Dependent Switches exists.";
  }
}

void transmission_line(RunContext& ctx, int component) {
  const SlashParts parts = slash_split(ctx.circuit.component(component).attribute_text);
  if (parts.part1.empty() || parts.part2.empty() || parts.part3.empty()) {
    ctx.line_buffer = "* Parameters not fully specified for Transmission Lines. Check the circuit.";
    return;
  }
  element_prefix(ctx, component, formats::element_class_row(formats::kClassTransmissionLine).node_list);
  // The delay is the line's length times its delay per unit length.
  const double delay = console::leading_double(parts.part1) * console::leading_double(parts.part2);
  ctx.line_buffer += fmt::format(" Z0={} TD={}", parts.part3, format_g(delay));
}

}  // namespace qlx::exporter

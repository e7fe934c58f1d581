#include "exporter/opamp_models.h"

#include <algorithm>
#include <array>

#include "exporter/data/library.h"
#include "exporter/deck_line.h"
#include "exporter/element_lines.h"
#include "exporter/opamp_macro.h"

namespace qlx::exporter {

void opamp_element(RunContext& ctx, int component) {
  const Component& c = ctx.circuit.component(component);
  // SPICE positions 0, 1, 2 go to the macro model's inverting input, non-inverting
  // input and output. The model name is the attribute text as it stands.
  element_prefix(ctx, component, formats::element_class_row(formats::kClassOpAmp).node_list);
  ctx.line_buffer += " OP";
  ctx.line_buffer += c.attribute_text;
  auto& list = ctx.opamp_models;
  if (std::find(list.begin(), list.end(), c.attribute_text) == list.end()) {
    list.push_back(c.attribute_text);
  }
}

void write_opamp_subcircuit(RunContext& ctx, std::size_t index) {
  if (index >= ctx.opamp_models.size()) return;
  const std::string name = ctx.opamp_models[index];
  const int record = lookup_alias(ctx, formats::kOpa, name);
  if (record < 0) {
    if (ctx.io_error == kIoError) return;
    // The lookup left its "not found" comment in the line buffer; it stands in for
    // the model, and the instance lines that use it stay in the deck.
    write_whole_line(ctx);
    return;
  }
  std::array<float, kOpaParameters> p{};
  for (int j = 0; j < kOpaParameters; ++j) p[static_cast<std::size_t>(j)] = parameter(ctx, 0, j, record);
  for (const std::string& line : opamp_macro_lines(name, p, ctx.dialect())) {
    write_text_line(ctx, line);
  }
}

void flush_opamp_models(RunContext& ctx, bool stop_at_io_error) {
  for (std::size_t i = 0; i < ctx.opamp_models.size(); ++i) {
    write_opamp_subcircuit(ctx, i);
    if (stop_at_io_error && ctx.io_error == kIoError) break;
  }
  ctx.opamp_models.clear();
}

}  // namespace qlx::exporter

#include "exporter/element_pass.h"

#include <iterator>

#include <fmt/format.h>

#include "exporter/deck.h"
#include "exporter/element_walk.h"
#include "exporter/element_lines.h"
#include "exporter/opamp_models.h"
#include "exporter/run_context.h"
#include "exporter/sources.h"
#include "exporter/subcircuits.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

namespace {

// Runs the handler of the component's element class; it writes the element line, or
// leaves it (or a comment) in the line buffer.
Status translate_component(RunContext& ctx, const Component& c, int i, int kind, const formats::ElementClassRow& row,
                           int cell, int slot, bool& linear_form) {
  using formats::Handler;
  switch (row.handler) {
    case Handler::kPlainSource: plain_source_line(ctx, c, row); break;
    case Handler::kResistor: resistor_line(ctx, c); break;
    case Handler::kInductorOrCapacitor: inductor_or_capacitor_line(ctx, c, row); break;
    case Handler::kSemiconductor: return semiconductor_line(ctx, c, row);
    case Handler::kMosTransistor: return mos_line(ctx, c, row);
    case Handler::kTransformer: transformer_line(ctx, c); break;
    case Handler::kPolynomialSource: return polynomial_source_line(ctx, c, i, linear_form);
    case Handler::kSwitch: switch_line(ctx, c); break;
    case Handler::kPulseSource: return pulse_source_line(ctx, c);
    case Handler::kTransmissionLine: transmission_line(ctx, c); break;
    case Handler::kUserSource: ctx.deck.line_buffer.assign(kUserSourceComment); break;
    case Handler::kSineSource: return sine_source_line(ctx, c);
    case Handler::kOpAmp: opamp_element(ctx, i); break;
    case Handler::kSubcircuit: record_placement(ctx, i, cell, slot); break;
    case Handler::kUserFunction: ctx.deck.line_buffer.assign(kUserFunctionComment); break;
    case Handler::kNoModel:
      fmt::format_to(std::back_inserter(ctx.deck.line_buffer), "* {} model not found.",
                     ctx.kinds.definitions.kind_name(kind));
      break;
  }
  return Status::ok();
}

}  // namespace

Status element_pass(RunContext& ctx, int cell, int slot) {
  const int count = ctx.circuit.count(cell);
  // The main circuit's labels, indexed for the lines that name nodes by them.
  ctx.walk.main_labels.build(ctx.circuit.main_labels);
  // Components 1..count, reached without a range check each (the last one checked).
  if (count > 0) (void)ctx.circuit.component(count);
  const Component* const components = ctx.circuit.components.data();
  for (int i = 1; i <= count; ++i) {
    bool linear_form = true;
    ctx.deck.start_element_line();
    // The kind's class row: the plan the walk just made.
    const Component& c = components[i];
    const int kind = c.kind;
    const formats::ElementClassRow& row = *ctx.walk.kind_plans.of(ctx.kinds, kind).row;
    if (Status s = translate_component(ctx, c, i, kind, row, cell, slot, linear_form); s.is_failed()) return s;
    // A subcircuit placement writes no line of its own here.
    if (row.number == formats::kClassSubcircuit) continue;
    if (!ctx.deck.element_line_written()) ctx.deck.write_whole_line();
    if (ctx.deck.write_failed()) return Status::failed(ctx.deck.path());
  }
  write_mutual_inductance_lines(ctx, slot);
  ctx.walk.inductors.clear();
  return Status::ok();
}

}  // namespace qlx::exporter

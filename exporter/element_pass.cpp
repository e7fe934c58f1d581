#include "exporter/element_pass.h"

#include <fmt/format.h>

#include "exporter/deck_line.h"
#include "exporter/element_lines.h"
#include "exporter/opamp_models.h"
#include "exporter/sources.h"
#include "exporter/subcircuits.h"
#include "formats/element_classes.h"

namespace qlx::exporter {

namespace {

// Runs the handler of the component's element class. Returns FALSE when a library
// lookup ended with the I/O error flag at 103: the pass then stops writing.
bool translate_component(RunContext& ctx, int i, int cell, int slot, bool& linear_form) {
  const int kind = ctx.circuit.component(i).kind;
  const formats::ElementClassRow& row = formats::element_class_row(ctx.kinds.element_class(kind));
  using formats::Handler;
  switch (row.handler) {
    case Handler::kPlainSource: plain_source_line(ctx, i, row); return true;
    case Handler::kResistor: resistor_line(ctx, i); return true;
    case Handler::kInductorOrCapacitor: inductor_or_capacitor_line(ctx, i, row); return true;
    case Handler::kSemiconductor: return semiconductor_line(ctx, i, row);
    case Handler::kMosTransistor: return mos_line(ctx, i, row);
    case Handler::kTransformer: transformer_line(ctx, i); return true;
    case Handler::kPolynomialSource: return polynomial_source_line(ctx, i, linear_form);
    case Handler::kSwitch: switch_line(ctx, i); return true;
    case Handler::kPulseSource: return pulse_source_line(ctx, i);
    case Handler::kTransmissionLine: transmission_line(ctx, i); return true;
    case Handler::kUserSource: ctx.line_buffer.assign(kUserSourceComment); return true;
    case Handler::kSineSource: return sine_source_line(ctx, i);
    case Handler::kOpAmp: opamp_element(ctx, i); return ctx.io_error != kIoError;
    case Handler::kSubcircuit: record_placement(ctx, i, cell, slot); return true;
    case Handler::kUserFunction: ctx.line_buffer.assign(kUserFunctionComment); return true;
    case Handler::kNoModel: break;
  }
  ctx.line_buffer = fmt::format("* {} model not found.", ctx.kinds.definitions.kind_name(kind));
  return true;
}

}  // namespace

void element_pass(RunContext& ctx, int cell, int slot) {
  const int count = ctx.circuit.count(cell);
  for (int i = 1; i <= count; ++i) {
    bool linear_form = true;
    ctx.line_buffer.clear();
    if (!translate_component(ctx, i, cell, slot, linear_form)) return;
    // A subcircuit placement writes no line of its own here.
    if (ctx.kinds.element_class(ctx.circuit.component(i).kind) == formats::kClassSubcircuit) continue;
    write_whole_line(ctx);
  }
  write_mutual_inductance_lines(ctx, slot);
  ctx.inductors.clear();
}

}  // namespace qlx::exporter

#include "exporter/element_pass.h"

#include <fmt/format.h>

#include "exporter/deck_line.h"
#include "exporter/element_lines.h"
#include "exporter/opamp_models.h"
#include "exporter/sources.h"
#include "exporter/subcircuits.h"

namespace qlx::exporter {

namespace {

// Runs the handler of the component's element class. Returns FALSE when a library
// lookup ended with the I/O error flag at 103: the pass then stops writing.
bool translate_component(RunContext& ctx, int i, int cell, int slot, bool& linear_form) {
  const int kind = ctx.circuit.component(i).kind;
  const int element_class = ctx.kinds.element_class(kind);
  switch (element_class) {
    case 1:
    case 21:
    case 26:
    case 27:
    case 28:
    case 29: plain_source_line(ctx, i, element_class); return true;
    case 2: resistor_line(ctx, i); return true;
    case 3:
    case 4: inductor_or_capacitor_line(ctx, i, element_class); return true;
    case 5:
    case 6:
    case 7:
    case 24:
    case 25: return semiconductor_line(ctx, i, element_class);
    case 8:
    case 9: return mos_line(ctx, i, element_class);
    case 10: transformer_line(ctx, i); return true;
    case 11: return polynomial_source_line(ctx, i, linear_form);
    case 12: switch_line(ctx, i); return true;
    case 13: return pulse_source_line(ctx, i);
    case 15: transmission_line(ctx, i); return true;
    case 16: ctx.line_buffer.assign(kUserSourceComment); return true;
    case 17: return sine_source_line(ctx, i);
    case 19: opamp_element(ctx, i); return ctx.io_error != kIoError;
    case 22: record_placement(ctx, i, cell, slot); return true;
    case 30: ctx.line_buffer.assign(kUserFunctionComment); return true;
    default: {
      ctx.line_buffer = fmt::format("* {} model not found.", ctx.kinds.definitions.kind_name(kind));
      return true;
    }
  }
}

}  // namespace

void element_pass(RunContext& ctx, int cell, int slot) {
  const int count = ctx.circuit.count(cell);
  for (int i = 1; i <= count; ++i) {
    bool linear_form = true;
    ctx.line_buffer.clear();
    if (!translate_component(ctx, i, cell, slot, linear_form)) return;
    // A subcircuit placement writes no line of its own here.
    if (ctx.kinds.element_class(ctx.circuit.component(i).kind) == 22) continue;
    write_whole_line(ctx);
  }
  write_mutual_inductance_lines(ctx, slot);
  ctx.inductors.clear();
}

}  // namespace qlx::exporter

// Op-amp macro models: op-amp elements are written as subcircuit calls and their
// models collected in the op-amp model list, each later written as a subcircuit.
#pragma once

#include <cstddef>

#include "exporter/run_context.h"

namespace qlx::exporter {

// The class 19 handler of the element pass: leaves the element line of component i in
// the line buffer and adds its model to the op-amp model list.
void opamp_element(RunContext& ctx, int component);

// Writes the macro model subcircuit of entry `index` of the op-amp model list; leaves
// the I/O error flag at 103 when the OPA parameter file cannot be loaded.
void write_opamp_subcircuit(RunContext& ctx, std::size_t index);

// Writes every listed macro model in list order, then empties the list. With
// stop_at_io_error the writing stops at the first entry that leaves the flag at 103.
void flush_opamp_models(RunContext& ctx, bool stop_at_io_error);

}  // namespace qlx::exporter

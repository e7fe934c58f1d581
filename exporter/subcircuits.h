// Subcircuits: circuits placed in another circuit become X instance lines and
// .SUBCKT definitions.
#pragma once

#include "exporter/run_context.h"

namespace qlx::exporter {

// The class 22 handler of the element pass: records component i of the circuit
// processed with (cell, slot) in the subcircuit table; writes no element line.
void record_placement(RunContext& ctx, int component, int cell, int slot);

// Reads the circuit of table entry [row][column] and writes its X line, or a comment.
void write_instance_line(RunContext& ctx, int row, int column);

// Writes the .SUBCKT definition of table entry [row][column] unless a subcircuit of
// that name is already defined, followed by the definitions of its own placements.
void write_definition(RunContext& ctx, int row, int column);

}  // namespace qlx::exporter

// The element pass: the element lines of one walked circuit.
#pragma once

#include "exporter/run_context.h"

namespace qlx::exporter {

// Writes the element lines of the components 1..count of the circuit cell (named and
// mapped by the element walk), then the mutual inductance lines of the slot's labels.
// Returns early, with the I/O error flag at 103, when a library lookup fails.
void element_pass(RunContext& ctx, int cell, int slot);

}  // namespace qlx::exporter

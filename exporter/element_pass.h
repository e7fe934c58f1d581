// The element pass: the element lines of one walked circuit.
#pragma once

#include "exporter/data/status.h"

namespace qlx::exporter {

struct RunContext;

// Writes the element lines of the components 1..count of the circuit cell (named and
// mapped by the element walk, whose kind plans it reads), then the mutual inductance lines of the slot's labels.
// Ends early when a library file fails to load (the failure names it) or a deck write
// fails (the failure names the deck).
Status element_pass(RunContext& ctx, int cell, int slot);

}  // namespace qlx::exporter

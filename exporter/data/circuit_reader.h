// Reading a circuit file NAME.CIR into the circuit model.
#pragma once

#include <string_view>

#include "exporter/run_context.h"

namespace qlx::exporter {

// Reads circuit path + name + ".CIR" into the component table (count of `cell`) and
// the node label list of `slot`; while the main-circuit flag is TRUE also the analysis
// blocks, option letters, curve table and masks. Loads the circuit's library tables.
// Returns 0, or -1 with the flag at 103 (the report file name is set for the main
// circuit and for library files).
int read_circuit_file(RunContext& ctx, std::string_view name, int cell, int slot);

// The same on a circuit text already in memory (uniform '\n' line ends); `name` is
// used in messages only.
int read_circuit_text(RunContext& ctx, std::string text, std::string_view name, int cell, int slot);

}  // namespace qlx::exporter

// The deck writer: the deck in the circuit's directory from title to ".END".
#pragma once

#include "exporter/run_context.h"

namespace qlx::exporter {

inline constexpr std::string_view kSuccessMessage = "File: {} has been created.";

// Writes circuit path + NAME.EXT, or the -o file when one was given. Leaves the flag at 103 (with the report file name)
// when the deck cannot be created or written or a library load fails on the way.
void write_deck(RunContext& ctx);

}  // namespace qlx::exporter

// The deck writer: the deck in the circuit's directory from title to ".END".
#pragma once

#include <string_view>

#include "exporter/data/status.h"

namespace qlx::exporter {

struct RunContext;

inline constexpr std::string_view kSuccessMessage = "File: {} has been created.";

// Writes circuit path + NAME.EXT, or the -o file when one was given, and shows the
// success message. Fails naming the deck when it cannot be created or written, or
// naming a library file that failed while it was written (a failure in the main
// circuit's phases ends the deck there).
Status write_deck(RunContext& ctx);

}  // namespace qlx::exporter

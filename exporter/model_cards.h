// The .MODEL cards of the models the deck uses.
#pragma once

#include "exporter/run_context.h"

namespace qlx::exporter {

// One card per model table entry, in table order; the table is left as it is.
void write_model_cards(RunContext& ctx);

}  // namespace qlx::exporter

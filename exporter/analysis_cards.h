// The analysis section of the deck: .WIDTH, .OPTIONS and the transient, AC, noise,
// DC and temperature cards of the chosen analysis type.
#pragma once

#include "exporter/run_context.h"

namespace qlx::exporter {

void write_analysis_cards(RunContext& ctx);

}  // namespace qlx::exporter

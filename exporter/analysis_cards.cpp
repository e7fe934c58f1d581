#include "exporter/analysis_cards.h"

namespace qlx::exporter {

// Analysis cards are not written yet.
void write_analysis_cards(RunContext&) {}

}  // namespace qlx::exporter

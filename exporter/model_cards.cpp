#include "exporter/model_cards.h"

namespace qlx::exporter {

// Model cards are not written yet.
void write_model_cards(RunContext&) {}

}  // namespace qlx::exporter

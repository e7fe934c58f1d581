// The .MODEL cards of the models the deck uses.
#pragma once

#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/dialect.h"
#include "exporter/model_table.h"
#include "formats/settings.h"

namespace qlx::exporter {

// One card per model table entry, in table order; the table is left as it is. A
// library model's card takes its parameters from the entry's library, which becomes
// the current one. A library model whose files cannot be loaded gets a comment in
// place of its card, and the file is noted in the deck's failure state. The text of
// each library model's card is kept in the table's card texts and written again from
// there.
void write_model_cards(Deck& deck, LibraryTables& library, ModelTable& models,
                       const formats::OptionSwitches& options, const Dialect& dialect);

}  // namespace qlx::exporter

// Op-amp macro models: op-amp elements are written as subcircuit calls and their
// models collected in the op-amp model list, each later written as a subcircuit.
#pragma once

#include <string>
#include <vector>

#include "exporter/data/library.h"
#include "exporter/data/status.h"
#include "exporter/deck.h"
#include "exporter/dialect.h"

namespace qlx::exporter {

struct RunContext;

// The class handler of the element pass for op-amps: leaves the element line of
// component i in the line buffer and adds its model to the op-amp model list.
void opamp_element(RunContext& ctx, int component);

// Writes the macro model subcircuit of the named op-amp model, or the lookup's comment
// when the library does not name it. Fails when the OPA parameter file cannot be
// loaded (the file is also noted in the deck's failure state).
Status write_opamp_subcircuit(Deck& deck, LibraryTables& library, const std::string& name, const Dialect& dialect);

// Writes every listed macro model in list order, then empties the list. With
// stop_at_failure the writing stops at the first model whose library file fails.
Status flush_opamp_models(Deck& deck, LibraryTables& library, std::vector<std::string>& models,
                          const Dialect& dialect, bool stop_at_failure);

}  // namespace qlx::exporter

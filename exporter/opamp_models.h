// Op-amp macro models: op-amp elements are written as subcircuit calls and their
// models collected in the op-amp model list, each later written as a subcircuit.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/name_table.h"
#include "exporter/data/library.h"
#include "exporter/data/status.h"
#include "exporter/deck.h"
#include "exporter/dialect.h"
#include "exporter/opamp_macro.h"

namespace qlx::exporter {

struct RunContext;

// An op-amp model an element names: the library of the element's circuit and the name.
struct OpampModel {
  std::string library;
  std::string name;
  bool operator==(const OpampModel&) const = default;
};

// The macro model lines made so far in the run, by dialect, parameter values and model
// name: a hierarchy defines the same op-amp in many subcircuits.
class OpampMacros {
 public:
  // opamp_macro_lines of the three, made the first time they are asked for.
  const std::vector<std::string>& lines(std::string_view name, const std::array<float, kOpaParameters>& p,
                                        const Dialect& dialect);
  // Writes those lines. The bytes they come to are kept, and the same macro model
  // written again in the same line form writes them as they are.
  void write(Deck& deck, std::string_view name, const std::array<float, kOpaParameters>& p, const Dialect& dialect);

 private:
  struct Made {
    std::vector<std::string> lines;
    std::string written;  // empty before the lines were written past the title
    DeckLineForm written_form;
  };
  Made& made(std::string_view name, const std::array<float, kOpaParameters>& p, const Dialect& dialect);

  console::NameTable<Made> made_;
  std::string key_;
};

// The class handler of the element pass for op-amps: leaves the element line of
// component i in the line buffer and adds its model to the op-amp model list.
void opamp_element(RunContext& ctx, int component);

// Writes the macro model subcircuit of the op-amp model from its own library (which
// becomes the current one), or the lookup's comment when that library does not name
// it. Fails when the library's files cannot be loaded (the file is also noted in the
// deck's failure state).
Status write_opamp_subcircuit(Deck& deck, LibraryTables& library, OpampMacros& macros, const OpampModel& model,
                              const Dialect& dialect);

// Writes every listed macro model in list order, then empties the list. With
// stop_at_failure the writing stops at the first model whose library file fails.
Status flush_opamp_models(Deck& deck, LibraryTables& library, OpampMacros& macros, std::vector<OpampModel>& models,
                          const Dialect& dialect, bool stop_at_failure);

}  // namespace qlx::exporter

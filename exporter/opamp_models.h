// Op-amp macro models: op-amp elements are written as subcircuit calls and their
// models collected in the op-amp model list, each later written as a subcircuit.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "exporter/data/library.h"
#include "exporter/data/status.h"
#include "exporter/deck.h"
#include "exporter/dialect.h"
#include "exporter/key_index.h"
#include "exporter/opamp_macro.h"

namespace qlx::exporter {

struct RunContext;

// An op-amp model an element names: the library of the element's circuit and the name.
struct OpampModel {
  std::string library;
  std::string name;
  bool operator==(const OpampModel&) const = default;
};

// The macro models written so far in the run, by dialect, parameter values and model
// name: a hierarchy defines the same op-amp in many subcircuits.
class OpampMacros {
 public:
  // opamp_macro_lines of the three.
  std::vector<std::string> lines(std::string_view name, const std::array<float, kOpaParameters>& p,
                                 const Dialect& dialect) const;
  // Writes those lines. The bytes they come to are kept, and the same macro model
  // written again in the same line form writes them as they are. Gives the macro's
  // place among those kept; UINT32_MAX before the deck's title, when nothing is kept.
  std::uint32_t write(Deck& deck, std::string_view name, const std::array<float, kOpaParameters>& p,
                      const Dialect& dialect);
  // write() of the values of an op-amp record of the library's current parameter file.
  // The macro a record was written as last is taken again, without its values read or
  // its key made, when the file, the dialect and the name are those of then.
  void write_record(Deck& deck, const LibraryTables& library, int record, std::string_view name,
                    const Dialect& dialect);

 private:
  // Where the bytes of a macro model written past the title stand in bytes_.
  struct Made {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // 0: not written yet
    DeckLineForm written_form;
  };

  KeyIndex index_;  // by dialect, values and name: the place in made_
  std::vector<Made> made_;
  // The macro each op-amp record of each parameter file was written as last: the
  // dialect and name of then, and the place in made_ (never emptied). The files are
  // found by their address (files_), which stays the same for the run.
  struct RecordMacro {
    int dialect = 0;
    std::string name;
    std::uint32_t made = UINT32_MAX;
  };
  NumberIndex files_;  // by the file's address: its records in by_record_
  std::vector<std::array<RecordMacro, formats::kRecordsPerKind>> by_record_;
  std::string bytes_;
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

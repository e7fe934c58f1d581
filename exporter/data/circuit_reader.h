// Reading a circuit file NAME.CIR into the circuit model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exporter/data/circuit_model.h"
#include "exporter/data/kinds.h"
#include "exporter/data/library.h"

namespace qlx::exporter {

// Where a circuit is read into: the component count of `cell`, the node label list of
// `slot`, and for a main circuit also the analysis blocks, option letters, curve table
// and masks.
struct CircuitPlace {
  int cell = 0;
  int slot = 0;
  bool main_circuit = false;
  // The components are counted, not stored: a read for the labels of a placed circuit
  // (its instance line's pins). The component table is then left as it was; the count
  // of `cell`, the labels, the messages and the notes of what was left out are those
  // of a full read. Only a walk reads the component table, and every walk follows a
  // full read of its circuit.
  bool labels_only = false;
};

struct CircuitRead {
  enum class Outcome {
    kRead,
    kFileFailed,     // the circuit file cannot be opened (or its name leads elsewhere)
    kLibraryFailed,  // its library's alias index or RLC table cannot be loaded
  };
  Outcome outcome = Outcome::kRead;
  std::string failed_file;
  // "* Component %s undefined in %s.CIR [Enter] to continue." for each record whose
  // kind the definitions do not hold, in file order; the caller shows each.
  std::vector<std::string> undefined_components;
  bool noise_request = false;  // a main circuit's AC option letters hold M

  bool ok() const { return outcome == Outcome::kRead; }
};

// Reads circuit path + name + ".CIR" and loads the circuit's library tables. The
// components and labels are stored only when the library loaded.
CircuitRead read_circuit_file(const KindTable& kinds, LibraryTables& library, CircuitModel& circuit,
                              std::string_view circuit_path, std::string_view name, CircuitPlace place);

// The same on a circuit text already in memory, with its line ends as a file holds
// them or made uniform; `name` is used in messages only.
CircuitRead read_circuit_text(const KindTable& kinds, LibraryTables& library, CircuitModel& circuit,
                              std::string text, std::string_view name, CircuitPlace place);

}  // namespace qlx::exporter

// Subcircuits: circuits placed in another circuit become X instance lines and
// .SUBCKT definitions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exporter/data/circuit_model.h"

namespace qlx::exporter {

struct RunContext;

// A subcircuit placed by a circuit: its circuit name, the placing component's kind
// (for its pin order) and the nodes of the placing component's pins 0..7.
struct SubcircuitPlacement {
  std::string name;
  std::int16_t kind = 0;
  std::array<std::int16_t, 8> nodes{};
};

struct SubcircuitTables {
  // count[cell][slot]: subcircuits placed by the circuit processed with that cell and
  // slot; table[row][column] the placements, column 0 never filled. Both grow.
  std::vector<std::vector<std::int16_t>> count =
      std::vector<std::vector<std::int16_t>>(kCircuitCells, std::vector<std::int16_t>(kCircuitCells, 0));
  std::vector<std::vector<SubcircuitPlacement>> table =
      std::vector<std::vector<SubcircuitPlacement>>(kCircuitCells, std::vector<SubcircuitPlacement>(kCircuitCells));
  std::vector<std::string> defined;  // names of the subcircuits already defined in the deck

  std::int16_t& count_at(int cell, int slot);
  SubcircuitPlacement& placement(int row, int column);
  void clear();
};

// The class handler of the element pass for subcircuits: records component i of the
// circuit processed with (cell, slot) in the subcircuit table; writes no element line.
void record_placement(RunContext& ctx, int component, int cell, int slot);

// Reads the circuit of table entry [row][column] and writes its X line, or a comment.
void write_instance_line(RunContext& ctx, int row, int column);

// Writes the .SUBCKT definition of table entry [row][column] unless a subcircuit of
// that name is already defined, followed by the definitions of its own placements. A
// library file that fails on the way leaves the definition unfinished and is noted in
// the deck's failure state; the deck goes on.
void write_definition(RunContext& ctx, int row, int column);

}  // namespace qlx::exporter

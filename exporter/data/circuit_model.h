// The exporter's model of the circuit read last: its components with kinds, pin nodes
// and attribute texts, the element names the element walk gives them, the node label
// lists of every label slot, and (for the main circuit) the analysis blocks, option
// letters, curve table and curve masks. Reading a subcircuit file overwrites the
// component table; the label slots and the main circuit's blocks stay.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qlx::exporter {

// Table limits that shape the model; what a file holds beyond them is not stored and
// the deck gets a comment saying what was left out.
inline constexpr int kMaxComponents = 500;
inline constexpr int kPinRows = 8;
inline constexpr int kMaxNodeLabels = 50;
inline constexpr int kBlockEntries = 16;   // entries 0..15 of each analysis block
inline constexpr int kCurveRows = 4;       // rows 0..3 of the curve table
inline constexpr int kCurveEntries = 10;   // entries 0..9 of each curve row
inline constexpr int kCurveMasks = 4;      // masks 0..3
inline constexpr int kCircuitCells = 26;   // initial cells and label slots 0..25

// One stored component. Rows 0..7 of `pin_nodes` hold the node of each of the kind's
// pins as read; after the element walk rows 0..3 hold the nodes in SPICE order.
struct Component {
  std::int16_t kind = 0;                       // component kind 1..75
  std::array<std::int16_t, kPinRows> pin_nodes{};
  std::string attribute_text;                  // value, model, alias or source text
  std::string element_name;                    // SPICE name, set by the element walk
};

struct NodeLabel {
  std::int16_t node = 0;  // node at the label's position, -1 when it touches none
  std::string text;
};

// A node label list; entry k (1-based in the file) is entries[k - 1].
struct NodeLabelList {
  std::vector<NodeLabel> entries;
  int count() const { return static_cast<int>(entries.size()); }
  bool empty() const { return entries.empty(); }
};

using AnalysisBlock = std::array<std::string, kBlockEntries>;

struct CircuitModel {
  // Components of the circuit read last, index 1..count; index 0 is never used.
  std::vector<Component> components = std::vector<Component>(kMaxComponents + 1);
  // Number of components stored for the circuit read into each cell.
  std::vector<std::int16_t> component_count = std::vector<std::int16_t>(kCircuitCells, 0);
  // Node label list of each label slot (0 is the main circuit).
  std::vector<NodeLabelList> label_slots = std::vector<NodeLabelList>(kCircuitCells);
  // Copy of slot 0 made right after the main circuit is read.
  NodeLabelList main_labels;
  // Library name of the circuit read last (the line after the header).
  std::string library_name;

  // Main circuit only. Block entries: transient 1 timing, 3 RELTOL, 4 temperature,
  // 6 VNTOL; AC 0 frequency range, 7 input nodes, 8 output node, 9 accuracy,
  // 10 temperature; DC 0/1/2 range, step, input of sweep 2, 3/4/5 of sweep 1,
  // 7 output variable, 9 temperature.
  AnalysisBlock transient_block{};
  AnalysisBlock ac_block{};
  AnalysisBlock dc_block{};
  std::string transient_options;
  std::string ac_options;
  std::string dc_options;
  // curve_table[row][entry]: row 0 quantity letter, 1 expression, 2 plot range, 3 spare.
  std::array<std::array<std::string, kCurveEntries>, kCurveRows> curve_table{};
  std::array<std::int16_t, kCurveMasks> curve_masks{};

  // What the last read could not store (excess components, labels, block or curve
  // entries), one "* ..." comment line each; the element walk writes them into the
  // deck and clears the list.
  std::vector<std::string> left_out;

  Component& component(int i) { return components.at(static_cast<std::size_t>(i)); }
  const Component& component(int i) const { return components.at(static_cast<std::size_t>(i)); }
  // The count of a cell and the label list of a slot; both tables grow on demand so
  // deeper subcircuit hierarchies get cells and slots of their own.
  std::int16_t& count(int cell);
  NodeLabelList& labels(int slot);
};

}  // namespace qlx::exporter

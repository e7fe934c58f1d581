// Nets derived from the drawing: points joined by wire pieces, two-end connections and
// equally named ties form one net; ground makes its net 0; every other net that a pin
// touches is numbered 1, 2, ... in the order the pins are met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/circuit.h"

namespace qlx::converter {

inline constexpr int kNotInTable = -1;

// The point table: points with their labels (0 ground, 1.. final nets, -2.. provisional
// labels of nets no pin has touched yet); a lookup finds the first entry of a point.
// The entries are indexed by point, so that a wire piece of many grid points (pin
// offsets of a definitions file run up to 16 bits) is walked in linear time.
class PointTable {
 public:
  int lookup(Point p) const;
  void add(Point p, int label);
  void relabel(int old_label, int new_label);
  // Puts both points into one net; a ground label always survives, otherwise the first
  // point's net takes the second point's label.
  void join(Point a, Point b);
  // A fresh provisional label (-2, -3, ...).
  int next_provisional() { return --provisional_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Point point;
    int label;
  };
  static std::uint64_t key(Point p) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
  }
  std::vector<Entry> entries_;
  std::unordered_map<std::uint64_t, std::size_t> first_entry_;  // point -> its first entry
  int provisional_ = -1;
};

// A pin offset placed by an orientation code: quarter turns, then the y part negated
// when mirrored (code above 3).
Point placed_offset(int dx, int dy, int orientation);

// Fills the circuit's pin net table and the nets of its node labels.
void number_nets(const ComponentDefinitions& kinds, Circuit& circuit);

// Old node number -> new net, from the old node table and the pin net table.
void build_renumber_map(const ComponentDefinitions& kinds, Circuit& circuit);

// One old node number in a text, renumbered: empty stays empty, 0 stays 0, a node no
// pin carried (or outside 0..150) becomes -1.
std::string renumber_node_text(const Circuit& circuit, std::string_view text);

}  // namespace qlx::converter

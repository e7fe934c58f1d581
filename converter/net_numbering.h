// Nets derived from the drawing: points joined by wire pieces, two-end connections and
// equally named ties form one net; ground makes its net 0; every other net that a pin
// touches is numbered 1, 2, ... in the order the pins are met.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/circuit.h"
#include "converter/kind_table.h"

namespace qlx::converter {

inline constexpr int kNotInTable = -1;

// The point table: points with their labels (0 ground, 1.. final nets, -2.. provisional
// labels of nets no pin has touched yet). The points of one label form one tree whose
// root holds the label, so a lookup is a hash and a walk up a short tree, and
// relabelling hangs one tree under the other instead of rewriting every entry: a
// drawing of long wires stays fast however many points it has.
class PointTable {
 public:
  int lookup(Point p) const;
  // A point already in the table keeps its label (a second entry would never be found).
  void add(Point p, int label);
  // The label of p, or kNotInTable after adding p with `label`.
  int lookup_or_add(Point p, int label);
  void relabel(int old_label, int new_label);
  // Puts both points into one net; a ground label always survives, otherwise the first
  // point's net takes the second point's label.
  void join(Point a, Point b);
  // Joins each point of the straight run start, start + step, ..., start + steps * step
  // to the next, as that many join calls in turn would; each point is sought once.
  void join_run(Point start, Point step, int steps);
  // Room for this many points, so that the index does not grow while it fills.
  void reserve(std::size_t points);
  // A fresh provisional label (-2, -3, ...).
  int next_provisional() { return --provisional_; }
  std::size_t size() const { return nodes_.size(); }

 private:
  // One slot of the open-addressed point index; node -1 marks a free slot.
  struct Slot {
    Point point;
    int node = -1;
  };
  // One point of the table; label and size count at a root only.
  struct Node {
    int parent = 0;  // a root is its own parent
    int label = 0;
    int tree_size = 1;
  };
  int root(int node) const;
  // The slot that holds p, or the free slot where p would go.
  std::size_t slot_of(Point p) const;
  void grow(std::size_t slots);
  // Room for this many more points.
  void make_room(std::size_t points);
  // Puts p into the free slot found for it, in the net of `label`.
  void insert(std::size_t slot, Point p, int label);
  // Index of a label in root_of_label_: labels 0, 1, ... at even places, provisional
  // labels -2, -3, ... at odd ones.
  static std::size_t label_index(int label);
  int& root_of_label(int label);
  int root_of_label(int label) const;

  std::vector<Slot> slots_;  // point -> its node; the size is a power of two
  int shift_ = 64;           // 64 less the bits of a slot index
  std::vector<Node> nodes_;
  std::vector<int> root_of_label_;  // per label index: its root, or -1
  int provisional_ = -1;
};

// A pin offset placed by an orientation code: quarter turns, then the y part negated
// when mirrored (code above 3).
Point placed_offset(int dx, int dy, int orientation);

// Fills the circuit's pin net table and the nets of its node labels.
void number_nets(const KindTable& kinds, Circuit& circuit);

// Old node number -> new net, from the old node table and the pin net table.
void build_renumber_map(const KindTable& kinds, Circuit& circuit);

// One old node number in a text, renumbered: empty stays empty, 0 stays 0, a node no
// pin carried (or outside 0..150) becomes -1.
std::string renumber_node_text(const Circuit& circuit, std::string_view text);

}  // namespace qlx::converter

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

// The point table: every point a wire, tie, ground or pin puts into the drawing, and
// the nets they form. A net is a tree of points whose root holds what is known of the
// net: ground, its number, or neither yet. A lookup is a hash and a walk up a short
// tree, and joining two nets hangs one tree under the other instead of rewriting every
// point: a drawing of long wires stays fast however many points it has.
//
// The nets are all joined before the first pin is numbered; which joins come in which
// order does not change them.
class PointTable {
 public:
  // What a net is: ground, its number (1, 2, ...), or not numbered yet.
  static constexpr int kGround = 0;
  static constexpr int kUnnumbered = -1;

  // Puts both points into one net; a net joined to ground is ground.
  void join(Point a, Point b);
  // Joins each point of the straight run start, start + step, ..., start + steps * step
  // to the next; each point is sought once.
  void join_run(Point start, Point step, int steps);
  // The point's net (made when the point is new) becomes ground.
  void ground(Point p);
  // The net of a pin at p: ground 0, the number its net has, or else the next number
  // after `net_counter`, which then counts it. A new point makes a net of its own.
  int pin_net(Point p, int& net_counter);
  // The net of a point: 0 ground, its number, or kUnnumbered (also for a point that
  // is not in the table).
  int net_of(Point p) const;

  // Room for this many points, so that the index does not grow while it fills.
  void reserve(std::size_t points);
  std::size_t size() const { return nodes_.size() - 1; }

 private:
  // One slot of the open-addressed point index; node 0 (no point's) marks a free slot,
  // so a fresh index is all zero bytes.
  static constexpr int kFree = 0;
  struct Slot {
    Point point;
    int node = kFree;
  };
  int root(int node) const;
  // The slot that holds p, or the free slot where p would go.
  std::size_t slot_of(Point p) const;
  void grow(std::size_t slots);
  // Room for this many more points.
  void make_room(std::size_t points);
  // Puts p into the free slot found for it as a net of its own; returns its node.
  int insert(std::size_t slot, Point p, int net);
  // Puts p into the free slot found for it, in the net whose root is given.
  void insert_under(std::size_t slot, Point p, int root);
  // One net of the two whose roots are given; returns its root.
  int unite(int a, int b);

  std::vector<Slot> slots_;  // point -> its node; the size is a power of two
  int shift_ = 64;           // 64 less the bits of a slot index
  // One point of the table; net and tree size count at a root only.
  struct Node {
    int parent;  // a root is its own parent
    int net;     // kGround, a number or kUnnumbered
    int tree_size;
  };
  std::vector<Node> nodes_ = std::vector<Node>(1);  // the points from node 1 on
};

// Fills the circuit's pin net table and the nets of its node labels.
void number_nets(const KindTable& kinds, Circuit& circuit);

// Old node number -> new net, from the old node table and the pin net table.
void build_renumber_map(const KindTable& kinds, Circuit& circuit);

// One old node number in a text, renumbered: empty stays empty, 0 stays 0, a node no
// pin carried (or outside 0..150) becomes -1.
std::string renumber_node_text(const Circuit& circuit, std::string_view text);

}  // namespace qlx::converter

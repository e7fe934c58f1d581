// Nets derived from the drawing: points joined by wire pieces, two-end connections and
// equally named ties form one net; ground makes its net 0; every other net that a pin
// touches is numbered 1, 2, ... in the order the pins are met.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/circuit.h"
#include "converter/kind_table.h"

namespace qlx::converter {

// A rectangle of points, corners included; empty when a corner passes the other.
struct PointBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// The point table: every point a wire, tie, ground or pin puts into the drawing, and
// the nets they form. A net is a tree of nodes whose root holds what is known of the
// net: ground, its number, or neither yet. A point refers to a node of its net (a point
// that a wire run reaches first refers to the run's root itself); joining two nets hangs
// one tree under the other instead of rewriting every point, so a drawing of long wires
// stays fast however many points it has.
//
// The points are found through a grid of cells over the drawing's box when that box is
// small enough (one cell per point: a wire run steps from cell to cell), or else through
// a hash table. The grid is kept from drawing to drawing and never cleared between
// them: a cell holds its node's number plus the drawing's base, and each drawing's base
// lies above every number an earlier drawing stored, so a cell of an earlier drawing
// reads as free.
//
// The nets are all joined before the first pin is numbered; which joins come in which
// order does not change them.
class PointTable {
 public:
  // What a net is: ground, its number (1, 2, ...), or not numbered yet.
  static constexpr int kGround = 0;
  static constexpr int kUnnumbered = -1;
  // The largest box the grid takes (4 MB of cells); a larger one is hashed.
  static constexpr std::size_t kMaxGridCells = std::size_t{1} << 20;

  // Empties the table for a drawing whose points (joined, grounded or pins) all lie in
  // `box`; its vectors keep their room for the next drawing.
  void start(const PointBox& box, std::size_t max_grid_cells = kMaxGridCells);

  // Puts both points into one net; a net joined to ground is ground.
  void join(Point a, Point b);
  // Joins each point of the straight run start, start + step, ..., start + steps * step
  // to the next; each point is sought once.
  void join_run(Point start, Point step, int steps) {
    if (steps <= 0) return;
    if (!uses_grid()) {
      hashed_join_run(start, step, steps);
      return;
    }
    // The run's root is carried from one step to the next, and a point that is new
    // refers to it directly: each point is sought once. A step is a fixed move from
    // cell to cell; the run's ends lie in the box, and so does every point between.
    const std::ptrdiff_t move = static_cast<std::ptrdiff_t>(step.y) * static_cast<std::ptrdiff_t>(grid_width_) + step.x;
    const int base = grid_base_;
    int* cell = grid_.data() + grid_cell(start);
    int run_root = *cell - base;
    std::size_t added = 0;
    if (run_root <= kFree) {
      run_root = new_node(kUnnumbered);
      *cell = run_root + base;
      ++added;
    } else {
      run_root = root(run_root);
    }
    for (int i = 0; i < steps; ++i) {
      cell += move;
      const int node = *cell - base;
      if (node <= kFree) {
        *cell = run_root + base;
        ++added;
      } else {
        run_root = unite(run_root, root(node));
      }
    }
    points_ += added;
  }
  // The point's net (made when the point is new) becomes ground.
  void ground(Point p);
  // The net of a pin at p: ground 0, the number its net has, or else the next number
  // after `net_counter`, which then counts it. A new point makes a net of its own.
  int pin_net(Point p, int& net_counter) {
    if (!uses_grid()) return hashed_pin_net(p, net_counter);
    // Every pin of a drawing is sought: the grid's case is written out here.
    int& cell = grid_[grid_cell(p)];
    const int node = cell - grid_base_;
    if (node <= kFree) {
      cell = new_node(++net_counter) + grid_base_;
      ++points_;
      return net_counter;
    }
    return numbered_net(node, net_counter);
  }
  // The nets of the pins at + offsets[0..count) into nets[0..count), as pin_net for
  // each in turn. Inlined into the numbering's loop over the components.
  [[gnu::always_inline]] void pin_nets(Point at, const Point* offsets, int count, int* nets, int& net_counter) {
    if (!uses_grid()) {
      hashed_pin_nets(at, offsets, count, nets, net_counter);
      return;
    }
    // The grid's fields are taken into locals: the stores below could alias them.
    int* const grid = grid_.data() + static_cast<std::size_t>(at.y - grid_box_.y0) * grid_width_ +
                      static_cast<std::size_t>(at.x - grid_box_.x0);
    const auto width = static_cast<std::ptrdiff_t>(grid_width_);
    const int base = grid_base_;
    int counter = net_counter;
    for (int k = 0; k < count; ++k) {
      int& cell = grid[static_cast<std::ptrdiff_t>(offsets[k].y) * width + offsets[k].x];
      const int node = cell - base;
      if (node <= kFree) {
        cell = new_node(++counter) + base;
        ++points_;
        nets[k] = counter;
      } else {
        nets[k] = numbered_net(node, counter);
      }
    }
    net_counter = counter;
  }
  // The net of a point: 0 ground, its number, or kUnnumbered (also for a point that
  // is not in the table).
  int net_of(Point p) const;

  std::size_t size() const { return points_; }
  bool uses_grid() const { return grid_width_ != 0; }

 private:
  // One slot of the open-addressed point index; node 0 (no point's) marks a free slot
  // and a free grid cell, so a fresh index is all zero bytes.
  static constexpr int kFree = 0;
  struct Slot {
    Point point;
    int node = kFree;
  };
  int root(int node) const {
    while (nodes_[static_cast<std::size_t>(node)].parent != node) node = nodes_[static_cast<std::size_t>(node)].parent;
    return node;
  }
  // The net of the node's net for a pin: its number, or else the next one.
  int numbered_net(int node, int& net_counter) {
    int& net = nodes_[static_cast<std::size_t>(root(node))].net;
    if (net == kUnnumbered) net = ++net_counter;
    return net;
  }
  int hashed_pin_net(Point p, int& net_counter);
  void hashed_pin_nets(Point at, const Point* offsets, int count, int* nets, int& net_counter);
  void hashed_join_run(Point start, Point step, int steps);
  // The node that p refers to, kFree for a new point; `where` is set to its grid cell
  // or hash slot for put.
  int find(Point p, std::size_t& where) const;
  // A new point p at the cell or slot that find gave refers to `node` from now on.
  void put(std::size_t where, Point p, int node) {
    if (uses_grid()) {
      grid_[where] = node + grid_base_;
    } else {
      slots_[where] = Slot{p, node};
    }
    ++points_;
  }
  std::size_t grid_cell(Point p) const {
    return static_cast<std::size_t>(p.y - grid_box_.y0) * grid_width_ + static_cast<std::size_t>(p.x - grid_box_.x0);
  }
  // The hash table's slot that holds p, or the free slot where p would go.
  std::size_t slot_of(Point p) const;
  void grow(std::size_t slots);
  // Room for this many more points in the hash table.
  void make_room(std::size_t points);
  // A new net of one node; returns the node.
  int new_node(int net) {
    if (node_count_ == nodes_.size()) nodes_.resize(2 * nodes_.size());
    const int node = static_cast<int>(node_count_++);
    nodes_[static_cast<std::size_t>(node)] = {node, net, 1};
    return node;
  }
  // One net of the two whose roots are given; returns its root.
  int unite(int a, int b);

  // The node of a grid cell, kFree for a cell no point of this drawing has filled.
  int grid_node(std::size_t cell) const {
    const int node = grid_[cell] - grid_base_;
    return node > kFree ? node : kFree;
  }
  // The grid: one cell per point of the box, row by row; width 0 while hashing. A
  // cell holds node + grid_base_; a value at or below grid_base_ is a free cell.
  std::vector<int> grid_;
  int grid_base_ = 0;
  PointBox grid_box_;
  std::size_t grid_width_ = 0;

  std::vector<Slot> slots_;  // point -> its node; the size is a power of two
  int shift_ = 64;           // 64 less the bits of a slot index

  // One node of a net; net and tree size count at a root only.
  struct Node {
    int parent;  // a root is its own parent
    int net;     // kGround, a number or kUnnumbered
    int tree_size;
  };
  // The nodes from 1 on, node_count_ of them in use; the vector keeps its size from
  // drawing to drawing, so a new node is stored without a check of its capacity.
  std::vector<Node> nodes_ = std::vector<Node>(1024);
  std::size_t node_count_ = 1;
  std::size_t points_ = 0;
};

// Fills the circuit's pin net table, the nets of its node labels and its renumbering
// map (old node number -> the net of the last pin that carries it, from the components'
// old nodes). The table is the caller's, kept from circuit to circuit.
void number_nets(const KindTable& kinds, Circuit& circuit, PointTable& table,
                 std::size_t max_grid_cells = PointTable::kMaxGridCells);
inline void number_nets(const KindTable& kinds, Circuit& circuit) {
  PointTable table;
  number_nets(kinds, circuit, table);
}

// One old node number in a text, renumbered: empty stays empty, 0 stays 0, a node no
// pin carried (or outside 0..150) becomes -1.
std::string renumber_node_text(const Circuit& circuit, std::string_view text);
// The same appended to `out`.
void append_renumbered_node(std::string& out, const Circuit& circuit, std::string_view text);

}  // namespace qlx::converter

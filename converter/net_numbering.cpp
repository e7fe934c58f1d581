#include "converter/net_numbering.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "console/leading_number.h"
#include "converter/conversion.h"
#include "formats/element_classes.h"

namespace qlx::converter {

void PointTable::start(const PointBox& box, std::size_t max_grid_cells) {
  // The next drawing's cells hold numbers above every one stored so far. A drawing
  // makes at most one node per point, no more than the grid's cells, so the numbers
  // stay far from overflowing; past 2^30 the grid is cleared once and counts anew.
  if (!grid_.empty()) {
    const std::size_t next_base = static_cast<std::size_t>(grid_base_) + node_count_;
    if (next_base > (std::size_t{1} << 30)) {
      std::fill(grid_.begin(), grid_.end(), 0);
      grid_base_ = 0;
    } else {
      grid_base_ = static_cast<int>(next_base);
    }
  }
  node_count_ = 1;
  points_ = 0;
  grid_width_ = 0;
  slots_.clear();
  if (box.x1 >= box.x0 && box.y1 >= box.y0) {
    const auto width = static_cast<std::size_t>(static_cast<long long>(box.x1) - box.x0 + 1);
    const auto height = static_cast<std::size_t>(static_cast<long long>(box.y1) - box.y0 + 1);
    if (width <= max_grid_cells && height <= max_grid_cells / width) {
      grid_box_ = box;
      grid_width_ = width;
      if (grid_.size() < width * height) grid_.resize(width * height, kFree);
    }
  }
}

std::size_t PointTable::slot_of(Point p) const {
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
                            static_cast<std::uint32_t>(p.y);
  // A multiplicative hash spreads neighbouring points over the table; its top bits
  // mix both coordinates.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  while (slots_[i].node != kFree && !(slots_[i].point == p)) i = (i + 1) & mask;
  return i;
}

void PointTable::grow(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_ = std::vector<Slot>(slots);
  shift_ = 64;
  for (std::size_t n = slots; n > 1; n /= 2) --shift_;
  for (const Slot& s : old) {
    if (s.node != kFree) slots_[slot_of(s.point)] = s;
  }
}

void PointTable::make_room(std::size_t points) {
  if (uses_grid()) return;
  // At most half the slots are used, so a probe ends soon.
  if (slots_.empty() || 2 * (points_ + points) > slots_.size()) {
    std::size_t slots = slots_.empty() ? 1024 : 2 * slots_.size();
    while (slots < 2 * (points_ + points)) slots *= 2;
    grow(slots);
  }
}

inline int PointTable::find(Point p, std::size_t& where) const {
  if (uses_grid()) {
    where = grid_cell(p);
    return grid_node(where);
  }
  where = slot_of(p);
  return slots_[where].node;
}

int PointTable::unite(int a, int b) {
  if (a == b) return a;
  // The smaller tree goes under the larger; ground survives.
  Node* keep = &nodes_[static_cast<std::size_t>(a)];
  Node* under = &nodes_[static_cast<std::size_t>(b)];
  if (keep->tree_size < under->tree_size) {
    std::swap(keep, under);
    std::swap(a, b);
  }
  under->parent = a;
  keep->tree_size += under->tree_size;
  if (under->net == kGround) keep->net = kGround;
  return a;
}

void PointTable::join(Point a, Point b) {
  if (!(a == b)) {
    join_run(a, {b.x - a.x, b.y - a.y}, 1);
    return;
  }
  // A point joined to itself is only put into the table.
  make_room(1);
  std::size_t where = 0;
  if (find(a, where) == kFree) put(where, a, new_node(kUnnumbered));
}

void PointTable::hashed_join_run(Point start, Point step, int steps) {
  make_room(static_cast<std::size_t>(steps) + 1);
  std::size_t where = 0;
  int run_root = find(start, where);
  if (run_root == kFree) {
    run_root = new_node(kUnnumbered);
    put(where, start, run_root);
  } else {
    run_root = root(run_root);
  }
  Point p = start;
  for (int i = 0; i < steps; ++i) {
    p = {p.x + step.x, p.y + step.y};
    const std::size_t slot = slot_of(p);
    const int node = slots_[slot].node;
    if (node == kFree) {
      put(slot, p, run_root);
    } else {
      run_root = unite(run_root, root(node));
    }
  }
}

void PointTable::ground(Point p) {
  make_room(1);
  std::size_t where = 0;
  const int node = find(p, where);
  if (node == kFree) {
    put(where, p, new_node(kGround));
  } else {
    nodes_[static_cast<std::size_t>(root(node))].net = kGround;
  }
}

int PointTable::hashed_pin_net(Point p, int& net_counter) {
  make_room(1);
  const std::size_t slot = slot_of(p);
  const int node = slots_[slot].node;
  if (node == kFree) {
    put(slot, p, new_node(++net_counter));
    return net_counter;
  }
  return numbered_net(node, net_counter);
}

void PointTable::hashed_pin_nets(Point at, const Point* offsets, int count, int* nets, int& net_counter) {
  for (int k = 0; k < count; ++k) nets[k] = hashed_pin_net({at.x + offsets[k].x, at.y + offsets[k].y}, net_counter);
}

int PointTable::net_of(Point p) const {
  int node = kFree;
  if (uses_grid()) {
    const PointBox& b = grid_box_;
    if (p.x < b.x0 || p.x > b.x1 || p.y < b.y0 || p.y > b.y1) return kUnnumbered;
    node = grid_node(grid_cell(p));
  } else if (!slots_.empty()) {
    node = slots_[slot_of(p)].node;
  }
  if (node == kFree) return kUnnumbered;
  return nodes_[static_cast<std::size_t>(root(node))].net;
}

namespace {

// Every component's orientation is a code 0..7: the records' rotation and mirror
// digits give no other (an unplaced record is never an entry), and the short wires and
// ties take their codes from those. The placed pin offsets are indexed by it.
std::size_t orientation_code(const Component& c) {
  assert(c.orientation >= 0 && c.orientation < kOrientationCodes);
  return static_cast<std::size_t>(c.orientation);
}

// The vector from a wire's first pin to its second, placed.
Point wire_vector(const KindFacts& kind, const Component& c) {
  if (kind.pins.count < 2) return {0, 0};
  return kind.placed_wire[orientation_code(c)];
}

// The classes whose pins carry old node numbers into the renumbering map. Transformers
// (10) are among them: their pins get old nodes like every other four-pin part, and a
// node that only a transformer touches (a secondary measured in the settings) would
// otherwise be written as -1, a node that does not exist.
constexpr std::uint32_t kOldNodeClasses = [] {
  std::uint32_t mask = 0;
  for (int cls : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 19, 22}) mask |= std::uint32_t{1} << cls;
  return mask;
}();
bool carries_old_nodes(int cls) { return cls >= 0 && cls < 32 && ((kOldNodeClasses >> cls) & 1u) != 0; }

// A box that holds every point the drawing puts into the point table: the
// components' positions widened by the farthest reach of any kind. The box only
// chooses between the grid and the hash table and sizes the grid: the nets are the same
// in either.
PointBox drawing_box(const KindTable& kinds, const std::vector<Component>& list) {
  PointBox box;
  if (list.empty()) return box;
  int x0 = list[0].x, y0 = list[0].y, x1 = x0, y1 = y0;
  for (const Component& c : list) {
    x0 = c.x < x0 ? c.x : x0;
    x1 = c.x > x1 ? c.x : x1;
    y0 = c.y < y0 ? c.y : y0;
    y1 = c.y > y1 ? c.y : y1;
  }
  const int reach = kinds.max_reach();
  return {x0 - reach, y0 - reach, x1 + reach, y1 + reach};
}

}  // namespace

void number_nets(const KindTable& kinds, Circuit& circuit, PointTable& table, std::size_t max_grid_cells) {
  const auto& list = circuit.components;
  table.start(drawing_box(kinds, list), max_grid_cells);
  circuit.pin_nets.assign(list.size(), {});

  // Wires and grounds; the ties are gathered.
  std::vector<const Component*> ties;
  for (const Component& c : list) {
    const KindFacts& kind = kinds[c.kind];
    const Point at{c.x, c.y};
    switch (kind.element_class) {
      case formats::kClassWirePiece: {
        const std::size_t code = orientation_code(c);
        table.join_run(at, kind.wire_step[code], kind.wire_steps[code]);
        break;
      }
      case formats::kClassGround:
        table.ground(at);
        break;
      case formats::kClassTiePair: {
        const Point v = wire_vector(kind, c);
        table.join(at, {at.x + v.x, at.y + v.y});
        break;
      }
      case formats::kClassTie:
        ties.push_back(&c);
        break;
      default:
        break;
    }
  }

  // Ties of equal text make one net. Which pairs are joined in which order does not
  // change the nets, so each tie is joined to the first tie of its text: the ties are
  // sorted by text once in place of comparing every pair (ties of one text may come in
  // any order).
  std::sort(ties.begin(), ties.end(), [](const Component* a, const Component* b) { return a->text < b->text; });
  std::size_t first = 0;
  for (std::size_t i = 1; i < ties.size(); ++i) {
    if (ties[i]->text != ties[first]->text) {
      first = i;
      continue;
    }
    table.join({ties[first]->x, ties[first]->y}, {ties[i]->x, ties[i]->y});
  }

  // Pins, in component and pin order. The old node of each pin goes into the
  // renumbering map as its net is found: later pins overwrite earlier ones, as they
  // would in a pass of their own after this one.
  int net_counter = 0;
  PinNets* nets = circuit.pin_nets.data();
  auto& renumber_map = circuit.renumber_map;
  renumber_map.fill(-1);
  for (const Component& c : list) {
    const KindFacts& kind = kinds[c.kind];
    PinNets& own = *nets++;
    if (!kind.pin_nets) continue;
    const int count = kind.pins.count;
    table.pin_nets({c.x, c.y}, kind.placed_pins[orientation_code(c)].data(), count, own.nets.data(), net_counter);
    own.count = static_cast<std::size_t>(count);
    if (!carries_old_nodes(kind.element_class)) continue;
    const std::size_t pins = std::min(own.size(), c.old_nodes.size());
    for (std::size_t k = 0; k < pins; ++k) {
      const int o = c.old_nodes[k];
      if (o > 0 && o <= kMaxOldNode) renumber_map[static_cast<std::size_t>(o)] = own[k];
    }
  }

  // Labels.
  for (NodeLabel& label : circuit.labels) {
    const int net = table.net_of({label.x, label.y});
    label.net = net >= 0 ? net : -1;
  }
}

void append_renumbered_node(std::string& out, const Circuit& circuit, std::string_view text) {
  if (text.empty()) return;
  double v = console::leading_double(text);
  long n = 0;
  if (v > -1e9 && v < 1e9) n = std::lround(v);
  else n = -1;  // far outside the old node numbers
  if (n != 0) {
    n = (n > 0 && n <= kMaxOldNode) ? circuit.renumber_map[static_cast<std::size_t>(n)] : -1;
  }
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::string renumber_node_text(const Circuit& circuit, std::string_view text) {
  std::string out;
  append_renumbered_node(out, circuit, text);
  return out;
}

}  // namespace qlx::converter

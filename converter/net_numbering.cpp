#include "converter/net_numbering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

#include "console/leading_number.h"
#include "converter/conversion.h"
#include "formats/element_classes.h"

namespace qlx::converter {

int PointTable::root(int node) const {
  while (parent_[static_cast<std::size_t>(node)] != node) node = parent_[static_cast<std::size_t>(node)];
  return node;
}

std::size_t PointTable::slot_of(Point p) const {
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
                            static_cast<std::uint32_t>(p.y);
  // A multiplicative hash spreads neighbouring points over the table.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (slots_[i].node != -1 && !(slots_[i].point == p)) i = (i + 1) & mask;
  return i;
}

void PointTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  for (const Slot& s : old) {
    if (s.node != -1) slots_[slot_of(s.point)] = s;
  }
}

std::size_t PointTable::label_index(int label) {
  return label >= 0 ? 2 * static_cast<std::size_t>(label) : 2 * static_cast<std::size_t>(-label - 2) + 1;
}

int& PointTable::root_of_label(int label) {
  std::size_t i = label_index(label);
  if (i >= root_of_label_.size()) root_of_label_.resize(std::max(2 * i + 2, std::size_t{64}), -1);
  return root_of_label_[i];
}

int PointTable::root_of_label(int label) const {
  std::size_t i = label_index(label);
  return i < root_of_label_.size() ? root_of_label_[i] : -1;
}

int PointTable::lookup(Point p) const {
  if (slots_.empty()) return kNotInTable;
  const Slot& s = slots_[slot_of(p)];
  if (s.node == -1) return kNotInTable;
  return label_[static_cast<std::size_t>(root(s.node))];
}

void PointTable::add(Point p, int label) {
  // At most half the slots are used, so a probe ends soon.
  if (2 * (parent_.size() + 1) > slots_.size()) grow();
  Slot& slot = slots_[slot_of(p)];
  if (slot.node != -1) return;
  const int node = static_cast<int>(parent_.size());
  slot = Slot{p, node};
  int& group = root_of_label(label);
  if (group == -1) {
    parent_.push_back(node);
    group = node;
  } else {
    parent_.push_back(group);
    ++tree_size_[static_cast<std::size_t>(group)];
  }
  label_.push_back(label);
  tree_size_.push_back(1);
}

void PointTable::relabel(int old_label, int new_label) {
  if (old_label == new_label) return;
  if (root_of_label(old_label) == -1) return;
  int& from = root_of_label(old_label);
  const int moved = from;
  from = -1;
  int& to = root_of_label(new_label);
  if (to == -1) {
    label_[static_cast<std::size_t>(moved)] = new_label;
    to = moved;
    return;
  }
  // The smaller tree goes under the larger, which then carries the new label.
  int keep = to, under = moved;
  if (tree_size_[static_cast<std::size_t>(under)] > tree_size_[static_cast<std::size_t>(keep)]) {
    std::swap(keep, under);
  }
  parent_[static_cast<std::size_t>(under)] = keep;
  tree_size_[static_cast<std::size_t>(keep)] += tree_size_[static_cast<std::size_t>(under)];
  label_[static_cast<std::size_t>(keep)] = new_label;
  to = keep;
}

void PointTable::join(Point a, Point b) {
  int la = lookup(a);
  int lb = lookup(b);
  if (la == kNotInTable && lb == kNotInTable) {
    int l = next_provisional();
    add(a, l);
    add(b, l);
  } else if (la != kNotInTable && lb != kNotInTable) {
    if (la == 0) std::swap(la, lb);
    relabel(la, lb);
  } else if (la == kNotInTable) {
    add(a, lb);
  } else {
    add(b, la);
  }
}

Point placed_offset(int dx, int dy, int orientation) {
  int q = orientation > 3 ? orientation - 4 : orientation;
  Point p;
  switch (q) {
    case 0: p = {dx, dy}; break;
    case 1: p = {-dy, dx}; break;
    case 2: p = {-dx, -dy}; break;
    default: p = {dy, -dx}; break;
  }
  if (orientation > 3) p.y = -p.y;
  return p;
}

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

Point pin_point(const ComponentDefinitions& kinds, const Component& c, int pin) {
  formats::PinRange pins = kinds.kind_pins(c.kind);
  formats::PinOffset off = kinds.pin_offset(pins.first + pin);
  Point d = placed_offset(off.dx, off.dy, c.orientation);
  return {c.x + d.x, c.y + d.y};
}

// The vector from a wire's first pin to its second, placed.
Point wire_vector(const ComponentDefinitions& kinds, const Component& c) {
  formats::PinRange pins = kinds.kind_pins(c.kind);
  if (pins.count < 2) return {0, 0};
  formats::PinOffset a = kinds.pin_offset(pins.first);
  formats::PinOffset b = kinds.pin_offset(pins.first + 1);
  return placed_offset(b.dx - a.dx, b.dy - a.dy, c.orientation);
}

bool has_pin_nets(int cls) {
  return cls != 0 && !formats::element_class_row(cls).no_pins;
}

// The classes whose pins carry old node numbers into the renumbering map. Transformers
// (10) are among them: their pins get old nodes like every other four-pin part, and a
// node that only a transformer touches (a secondary measured in the settings) would
// otherwise be written as -1, a node that does not exist.
bool carries_old_nodes(int cls) {
  switch (cls) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 12: case 13: case 15: case 16: case 17: case 19: case 22:
      return true;
    default:
      return false;
  }
}

}  // namespace

void number_nets(const ComponentDefinitions& kinds, Circuit& circuit) {
  PointTable table;
  const auto& list = circuit.components;
  circuit.pin_nets.assign(list.size(), {});

  // Wires and grounds.
  for (const Component& c : list) {
    int cls = kinds.element_class(c.kind);
    Point at{c.x, c.y};
    if (cls == formats::kClassGround) {
      int l = table.lookup(at);
      if (l == kNotInTable) {
        table.add(at, 0);
      } else {
        table.relabel(l, 0);
      }
    } else if (cls == formats::kClassTiePair) {
      Point v = wire_vector(kinds, c);
      table.join(at, {at.x + v.x, at.y + v.y});
    } else if (cls == formats::kClassWirePiece) {
      Point v = wire_vector(kinds, c);
      int steps = std::max(std::abs(v.x), std::abs(v.y));
      Point step{sign(v.x), sign(v.y)};
      Point p = at;
      for (int i = 0; i < steps; ++i) {
        Point next{p.x + step.x, p.y + step.y};
        table.join(p, next);
        p = next;
      }
    }
  }

  // Ties of equal text, each pair in component order: the ties are picked out once,
  // so the pairs are sought among them only.
  std::vector<const Component*> ties;
  for (const Component& c : list) {
    if (kinds.element_class(c.kind) == formats::kClassTie) ties.push_back(&c);
  }
  for (const Component* a : ties) {
    for (const Component* b : ties) {
      if (b != a && b->text == a->text) table.join({a->x, a->y}, {b->x, b->y});
    }
  }

  // Pins, in component and pin order.
  int net_counter = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Component& c = list[i];
    if (!has_pin_nets(kinds.element_class(c.kind))) continue;
    int pins = kinds.kind_pins(c.kind).count;
    circuit.pin_nets[i].reserve(static_cast<std::size_t>(std::max(pins, 0)));
    for (int k = 0; k < pins; ++k) {
      Point p = pin_point(kinds, c, k);
      int l = table.lookup(p);
      if (l == kNotInTable) {
        l = ++net_counter;
        table.add(p, l);
      } else if (l <= -2) {
        ++net_counter;
        table.relabel(l, net_counter);
        l = net_counter;
      }
      circuit.pin_nets[i].push_back(l);
    }
  }

  // Labels.
  for (NodeLabel& label : circuit.labels) {
    int l = table.lookup({label.x, label.y});
    label.net = l >= 0 ? l : -1;
  }
}

void build_renumber_map(const ComponentDefinitions& kinds, Circuit& circuit) {
  circuit.renumber_map.fill(-1);
  for (std::size_t i = 0; i < circuit.components.size(); ++i) {
    const Component& c = circuit.components[i];
    if (!carries_old_nodes(kinds.element_class(c.kind))) continue;
    const std::vector<int>& nets = circuit.pin_nets[i];
    for (std::size_t k = 0; k < nets.size() && k < c.old_nodes.size(); ++k) {
      int o = c.old_nodes[k];
      if (o > 0 && o <= kMaxOldNode) circuit.renumber_map[static_cast<std::size_t>(o)] = nets[k];
    }
  }
}

std::string renumber_node_text(const Circuit& circuit, std::string_view text) {
  if (text.empty()) return {};
  double v = console::leading_double(text);
  long n = 0;
  if (v > -1e9 && v < 1e9) n = std::lround(v);
  else n = -1;  // far outside the old node numbers
  if (n != 0) {
    n = (n > 0 && n <= kMaxOldNode) ? circuit.renumber_map[static_cast<std::size_t>(n)] : -1;
  }
  return fmt::format("{}", n);
}

}  // namespace qlx::converter

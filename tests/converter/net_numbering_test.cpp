#include "converter/net_numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "converter/circuit_writer.h"
#include "test_kinds.h"

namespace qlx::converter {
namespace {

using namespace testing;

TEST(PointTable, Operations) {
  PointTable t;
  EXPECT_EQ(t.net_of({1, 2}), PointTable::kUnnumbered);
  t.join({1, 2}, {3, 4});
  t.join({3, 4}, {5, 6});
  t.join({7, 8}, {9, 9});
  t.join({11, 11}, {11, 11});  // only put into the table
  EXPECT_EQ(t.size(), 6u);
  EXPECT_EQ(t.net_of({5, 6}), PointTable::kUnnumbered);  // no pin has numbered it
  t.ground({0, 0});
  t.join({0, 0}, {7, 8});  // ground survives whichever point comes first
  EXPECT_EQ(t.net_of({9, 9}), PointTable::kGround);
  int counter = 0;
  EXPECT_EQ(t.pin_net({5, 6}, counter), 1);  // the first pin numbers its net
  EXPECT_EQ(t.pin_net({1, 2}, counter), 1);
  EXPECT_EQ(t.pin_net({20, 20}, counter), 2);  // a new point is a net of its own
  EXPECT_EQ(t.pin_net({20, 20}, counter), 2);
  EXPECT_EQ(t.pin_net({11, 11}, counter), 3);
  EXPECT_EQ(t.pin_net({7, 8}, counter), PointTable::kGround);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(t.net_of({3, 4}), 1);
  // A run joins every point along it; a run onto ground makes the whole run ground.
  t.join_run({30, 0}, {0, 1}, 5);
  EXPECT_EQ(t.net_of({30, 3}), PointTable::kUnnumbered);
  t.join_run({30, 5}, {-1, 0}, 3);
  t.ground({27, 5});
  EXPECT_EQ(t.net_of({30, 0}), PointTable::kGround);
  // Points are compared by (x, y): keys that would coincide under 151 * y + x stay apart.
  PointTable far;
  far.ground({160, 10});
  EXPECT_EQ(far.net_of({9, 11}), PointTable::kUnnumbered);
}

TEST(PlacedOffset, QuarterTurnsAndMirror) {
  struct Case {
    int o;
    Point p;
  } cases[] = {{0, {2, 1}}, {1, {-1, 2}}, {2, {-2, -1}}, {3, {1, -2}},
               {4, {2, -1}}, {5, {-1, -2}}, {6, {-2, 1}}, {7, {1, 2}}};
  for (const Case& c : cases) EXPECT_EQ(placed_offset(2, 1, c.o), c.p) << c.o;
}

struct Drawing {
  Circuit circuit;
  ComponentDefinitions kinds = test_kinds();
  std::size_t add(int kind, int x, int y, int orientation = 0, std::string text = "") {
    Component c;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.orientation = orientation;
    c.text = std::move(text);
    circuit.components.push_back(c);
    return circuit.components.size() - 1;
  }
  std::vector<int> nets(std::size_t i) const { return {circuit.pin_nets[i].begin(), circuit.pin_nets[i].end()}; }
  void number() { number_nets(KindTable(kinds), circuit); }
};

TEST(NetNumbering, TouchingResistorsShareANet) {
  Drawing d;
  d.add(kRes, 0, 0);
  d.add(kRes, 12, 0);
  d.number();
  EXPECT_EQ(d.nets(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(d.nets(1), (std::vector<int>{2, 3}));
}

TEST(NetNumbering, WireJoinsEveryGridPoint) {
  Drawing d;
  d.add(kShort6, 12, 12);  // vector (6, 0)
  // A resistor whose second pin lands on each of the seven points in turn.
  for (int x = 12; x <= 18; ++x) d.add(kRes, x - 12, 12);
  d.add(kRes, 19, 12);  // one step past the end: apart
  d.number();
  for (std::size_t i = 1; i <= 7; ++i) EXPECT_EQ(d.nets(i)[1], 2) << i;
  EXPECT_EQ(d.nets(8)[0], 9);  // nets 1, 3..8 went to the pins left of the wire
}

// A definitions file may give a wire piece pin offsets as far apart as 16 bits allow:
// every grid point of it still joins, and a second piece over the same points (each
// join then meets a point of the same net) changes nothing. Found by fuzzing, where such
// a wire took minutes.
TEST(NetNumbering, WireAsLongAsSixteenBitOffsetsAllow) {
  Drawing d;
  const int wire = add_kind(d.kinds, "LONGWIRE", 14, {{-32767, 0}, {32767, 0}}, "12");
  d.add(wire, 0, 0);             // vector (65534, 0)
  d.add(wire, 0, 0);             // the same points again
  d.add(kRes, -12, 0);           // second pin on the start
  d.add(kRes, 32767, 0, 1);      // upright, first pin on a middle point
  d.add(kRes, 65534, 0);         // first pin on the end
  d.add(kRes, 65535 + 12, 0, 2); // second pin one step past the end: apart
  d.number();
  EXPECT_EQ(d.nets(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(d.nets(3), (std::vector<int>{2, 3}));
  EXPECT_EQ(d.nets(4), (std::vector<int>{2, 4}));
  EXPECT_EQ(d.nets(5), (std::vector<int>{5, 6}));
}

TEST(NetNumbering, GroundTurnsAWireIntoNetZero) {
  Drawing d;
  d.add(kShort6, 0, 0);
  d.add(kShort6, 6, 0);
  d.add(kGnd, 3, 0);          // on the first wire, after it has a provisional label
  d.add(kShort6, 12, 0, 1);   // joined later, vertical
  d.add(kRes, 12, 6);         // pin 0 on the end of the last wire
  d.number();
  EXPECT_EQ(d.nets(4), (std::vector<int>{0, 1}));
  EXPECT_TRUE(d.circuit.pin_nets[2].empty());  // ground has no pin nets
}

TEST(NetNumbering, TiesOfEqualTextJoinCaseDifferentStayApart) {
  Drawing d;
  d.add(kTie, 0, 0, 0, "%A");
  d.add(kTie, 600, 600, 0, "%A");
  d.add(kTie, 300, 0, 0, "%a");
  d.add(kRes, 0, 0);
  d.add(kRes, 600, 600);
  d.add(kRes, 300, 0);
  d.number();
  EXPECT_EQ(d.nets(3)[0], 1);
  EXPECT_EQ(d.nets(4)[0], 1);
  EXPECT_EQ(d.nets(5)[0], 4);
}

TEST(NetNumbering, LonePinAndLabels) {
  Drawing d;
  d.add(kShort6, 100, 100);  // a wire no pin touches
  d.add(kShort6, 200, 200);
  d.add(kGnd, 206, 200);
  d.add(kRes, 0, 0);
  d.circuit.labels = {{103, 100, "FLOAT", 99}, {200, 200, "GND", 99}, {12, 0, "OUT", 99},
                      {50, 50, "NOWHERE", 99}};
  d.number();
  EXPECT_EQ(d.nets(3), (std::vector<int>{1, 2}));
  EXPECT_EQ(d.circuit.labels[0].net, -1);
  EXPECT_EQ(d.circuit.labels[1].net, 0);
  EXPECT_EQ(d.circuit.labels[2].net, 2);
  EXPECT_EQ(d.circuit.labels[3].net, -1);
}

// Wire pieces as long as the definitions make them: every grid point they pass over is
// a point of their net, however many points that makes (the table has no fixed size).
TEST(NetNumbering, LongWiresPastFourThousandPoints) {
  {
    Drawing d;
    d.kinds.pin_offsets[static_cast<std::size_t>(d.kinds.kind_pins(kShort6).first) + 1] = {5000, 0};
    d.add(kShort6, 0, 0);
    std::size_t left = d.add(kRes, -12, 0);
    std::size_t right = d.add(kRes, 5000, 0);
    std::size_t middle = d.add(kRes, 2500, -12, 1);  // pin 1 on the wire's middle point
    d.number();
    EXPECT_EQ(d.nets(left), (std::vector<int>{1, 2}));
    EXPECT_EQ(d.nets(right), (std::vector<int>{2, 3}));
    EXPECT_EQ(d.nets(middle), (std::vector<int>{4, 2}));
  }
  {
    // A comb: 167 horizontal wires of 1000 steps on one vertical wire, grounded in the
    // middle of one tooth; about 168000 points in one net.
    Drawing d;
    d.kinds.pin_offsets[static_cast<std::size_t>(d.kinds.kind_pins(kShort6).first) + 1] = {1000, 0};
    for (int y = 0; y <= 996; y += 6) d.add(kShort6, 0, y);
    d.add(kShort6, 0, 0, 1);  // vertical: (0, 0) .. (0, 1000)
    d.add(kGnd, 500, 498);
    std::size_t first = d.add(kRes, 1000, 0);
    std::size_t last = d.add(kRes, 1000, 996);
    std::size_t apart = d.add(kRes, 1000, 1002);  // one row below the last tooth
    d.number();
    EXPECT_EQ(d.nets(first), (std::vector<int>{0, 1}));
    EXPECT_EQ(d.nets(last), (std::vector<int>{0, 2}));
    EXPECT_EQ(d.nets(apart), (std::vector<int>{3, 4}));
  }
}

TEST(NetNumbering, MirroredPinsArePlaced) {
  Drawing d;
  d.add(kNpn, 30, 30, 4);  // pins at (30,30), (36,36), (36,24)
  d.add(kRes, 36, 24);
  d.number();
  EXPECT_EQ(d.nets(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.nets(1)[0], 3);
}

// The nets by the rules, with nothing clever: every point in a map, a plain union-find
// over the points, ties of equal text joined pairwise, pins numbered in order.
struct ReferenceNets {
  std::vector<std::vector<int>> pins;
  std::vector<int> labels;
};

ReferenceNets reference_nets(const KindTable& kinds, const Circuit& circuit) {
  std::map<std::pair<int, int>, int> ids;
  std::vector<int> parent;
  std::vector<bool> grounded;
  auto id = [&](Point p) {
    auto [it, added] = ids.try_emplace({p.x, p.y}, static_cast<int>(parent.size()));
    if (added) {
      parent.push_back(it->second);
      grounded.push_back(false);
    }
    return it->second;
  };
  auto root = [&](int i) {
    while (parent[static_cast<std::size_t>(i)] != i) i = parent[static_cast<std::size_t>(i)];
    return i;
  };
  auto join = [&](Point a, Point b) { parent[static_cast<std::size_t>(root(id(a)))] = root(id(b)); };
  const auto& list = circuit.components;
  for (const Component& c : list) {
    const KindFacts& kind = kinds[c.kind];
    const Point at{c.x, c.y};
    const Point v = kind.placed_wire[static_cast<std::size_t>(c.orientation)];
    if (kind.element_class == formats::kClassWirePiece) {
      const int steps = std::max(std::abs(v.x), std::abs(v.y));
      const Point step{(v.x > 0) - (v.x < 0), (v.y > 0) - (v.y < 0)};
      id(at);
      for (int i = 1; i <= steps; ++i) join({at.x + (i - 1) * step.x, at.y + (i - 1) * step.y},
                                            {at.x + i * step.x, at.y + i * step.y});
    } else if (kind.element_class == formats::kClassTiePair) {
      join(at, {at.x + v.x, at.y + v.y});
    } else if (kind.element_class == formats::kClassGround) {
      id(at);
    }
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (kinds[list[i].kind].element_class == formats::kClassTie &&
          kinds[list[j].kind].element_class == formats::kClassTie && list[i].text == list[j].text) {
        join({list[i].x, list[i].y}, {list[j].x, list[j].y});
      }
    }
  }
  for (const Component& c : list) {
    if (kinds[c.kind].element_class == formats::kClassGround) grounded[static_cast<std::size_t>(root(id({c.x, c.y})))] = true;
  }
  std::map<int, int> numbers;
  ReferenceNets out;
  for (const Component& c : list) {
    const KindFacts& kind = kinds[c.kind];
    out.pins.emplace_back();
    if (!kind.pin_nets) continue;
    for (int k = 0; k < kind.pins.count; ++k) {
      const Point d = kind.placed_pins[static_cast<std::size_t>(c.orientation)][static_cast<std::size_t>(k)];
      const int r = root(id({c.x + d.x, c.y + d.y}));
      if (grounded[static_cast<std::size_t>(r)]) {
        out.pins.back().push_back(0);
      } else {
        auto [it, added] = numbers.try_emplace(r, static_cast<int>(numbers.size()) + 1);
        out.pins.back().push_back(it->second);
      }
    }
  }
  for (const NodeLabel& label : circuit.labels) {
    auto it = ids.find({label.x, label.y});
    int net = -1;
    if (it != ids.end()) {
      const int r = root(it->second);
      if (grounded[static_cast<std::size_t>(r)]) net = 0;
      else if (numbers.count(r)) net = numbers[r];
    }
    out.labels.push_back(net);
  }
  return out;
}

// Random drawings on a small area, so that wires cross, overlap and meet pins, ties and
// grounds: the grid and the hash table give the nets the rules give, pin for pin and
// label for label. One point table numbers them all in turn, as in a run.
TEST(NetNumbering, GridAndHashGiveTheNetsOfTheRules) {
  Drawing d;
  const KindTable kinds(d.kinds);
  const int kinds_drawn[] = {kRes, kGnd, kShort6, kShort3, kTie, kNpn, kOpamp, kXfmr, kBat};
  std::mt19937 random(20);
  PointTable grid_table;
  PointTable hash_table;
  for (int drawing = 0; drawing < 300; ++drawing) {
    Circuit circuit;
    const int span = 6 + drawing % 40;
    const int count = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) {
      Component c;
      c.kind = kinds_drawn[random() % std::size(kinds_drawn)];
      c.x = static_cast<int>(random() % static_cast<unsigned>(span)) - span / 2;
      c.y = static_cast<int>(random() % static_cast<unsigned>(span)) - span / 2;
      c.orientation = static_cast<int>(random() % 8);
      c.text = std::string("%") + static_cast<char>('A' + random() % 3);
      circuit.components.push_back(c);
    }
    for (int i = 0; i < 10; ++i) {
      circuit.labels.push_back({static_cast<int>(random() % static_cast<unsigned>(span + 12)) - span / 2 - 6,
                                static_cast<int>(random() % static_cast<unsigned>(span + 12)) - span / 2 - 6, "L", 99});
    }
    const ReferenceNets expected = reference_nets(kinds, circuit);
    for (bool use_grid : {true, false}) {
      Circuit numbered = circuit;
      PointTable& table = use_grid ? grid_table : hash_table;
      number_nets(kinds, numbered, table, use_grid ? PointTable::kMaxGridCells : 0);
      ASSERT_EQ(table.uses_grid(), use_grid);
      for (std::size_t i = 0; i < numbered.components.size(); ++i) {
        ASSERT_EQ(std::vector<int>(numbered.pin_nets[i].begin(), numbered.pin_nets[i].end()), expected.pins[i])
            << "drawing " << drawing << " component " << i << (use_grid ? " grid" : " hash");
      }
      for (std::size_t i = 0; i < numbered.labels.size(); ++i) {
        ASSERT_EQ(numbered.labels[i].net, expected.labels[i]) << "drawing " << drawing << " label " << i;
      }
    }
    // The grid counts the drawing's points as the hash table does, cells of earlier
    // drawings left out.
    ASSERT_EQ(grid_table.size(), hash_table.size()) << "drawing " << drawing;
  }
}

TEST(Renumbering, MapAndNodeTexts) {
  Drawing d;
  std::size_t r = d.add(kRes, 0, 0);
  d.circuit.components[r].old_nodes = {4, 0, 0, 0, 0, 0, 0, 0};
  std::size_t x = d.add(kXfmr, 100, 100);  // a node only a transformer touches
  d.circuit.components[x].old_nodes = {5, 6, 0, 0, 0, 0, 0, 0};
  std::size_t big = d.add(kRes, 200, 200);
  d.circuit.components[big].old_nodes = {151, 0, 0, 0, 0, 0, 0, 0};
  // Two pins with one old node: the later pin's net is the one taken.
  std::size_t first8 = d.add(kRes, 300, 300);
  d.circuit.components[first8].old_nodes = {8, 0, 0, 0, 0, 0, 0, 0};
  std::size_t second8 = d.add(kRes, 400, 400);
  d.circuit.components[second8].old_nodes = {0, 8, 0, 0, 0, 0, 0, 0};
  d.add(kGnd, 12, 0);
  d.number();
  EXPECT_EQ(d.circuit.renumber_map[4], 1);
  EXPECT_EQ(d.circuit.renumber_map[8], d.nets(second8)[1]);
  EXPECT_NE(d.nets(first8)[0], d.nets(second8)[1]);
  // The transformer's pins feed the map like any other part's.
  const std::string xfmr_net = std::to_string(d.nets(x)[0]);
  EXPECT_NE(xfmr_net, "-1");
  EXPECT_EQ(renumber_node_text(d.circuit, "5"), xfmr_net);
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"4", "1"},   {"0", "0"},  {"7", "-1"}, {"", ""},   {"3.6", "1"},
               {"X", "0"},   {"151", "-1"}, {"-2", "-1"}, {" 4", "1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(renumber_node_text(d.circuit, c.text), c.expected) << c.text;
  }
  struct Expr {
    const char* text;
    const char* expected;
  } exprs[] = {{"4/0", "1/0"}, {"4", "1"}, {"4/4/4/4", "1/1/1"}, {"4//0", "1//0"}, {"9/0", "-1/0"}};
  for (const Expr& e : exprs) {
    EXPECT_EQ(renumber_expression(d.circuit, e.text), e.expected) << e.text;
  }
}

TEST(Renumbering, ExpressionOnNetTwo) {
  Drawing d;
  d.add(kRes, 0, 0);
  std::size_t r = d.add(kRes, 12, 0);
  d.circuit.components[r].old_nodes = {4, 0, 0, 0, 0, 0, 0, 0};  // pin 0 on net 2
  d.add(kGnd, 24, 0);
  d.number();
  EXPECT_EQ(renumber_expression(d.circuit, "4/0"), "2/0");
}

}  // namespace
}  // namespace qlx::converter

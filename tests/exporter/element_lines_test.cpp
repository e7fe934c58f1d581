// Element lines of the passive, transformer, transmission line and comment-only classes,
// and of the plain and controlled sources, each from a one- or few-component circuit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exporter/element_walk.h"
#include "tests/exporter/element_fixture.h"

namespace qlx::exporter {
namespace {

using testing::ElementFixture;
using testing::kGadgetClass;

// The fixture stores this number in ctx.spice_dialect, so both constants must keep the values by
// which the exporter tells its dialects apart.
constexpr int kBerkeley = 1;
constexpr int kPspice = 2;

// One table row: dialect goes to the fixture's constructor, setup then fills the circuit and walk
// state, and deck is the complete expected text with its model cards, so an extra line fails the
// row too.
struct LineCase {
  const char* what;
  int dialect;
  std::function<void(ElementFixture&)> setup;
  std::string deck;
};

// Derived values can be traced by hand. Temperature coefficients count in millionths, so 10K//100
// gives 0.0001; the line text 2/5E-10/50 gives Z0=50 and TD = 2 * 5E-10 = 1E-009.
TEST(ElementLines, EachClassWritesItsLine) {
  const std::vector<LineCase> cases = {
      {"resistor", kBerkeley, [](auto& f) { f.add(2, "R10K", "10K", {1, 2}); }, "R10K  1  2  10K\n"},
      {"resistor with an empty value", kBerkeley, [](auto& f) { f.add(2, "R1", "", {1, 2}); }, "R1  1  2  \n"},
      {"resistor coefficient in Berkeley SPICE", kBerkeley,
       [](auto& f) { f.add(2, "R1", "10K//100", {1, 2}); }, "R1  1  2  10K TC=0.0001\n"},
      {"resistor coefficient in PSpice", kPspice,
       [](auto& f) {
         // The number in a generated model name is nine above the letter's counter: 2 gives MODR11
         // here, and 1 gives MODL10 and MODC10 in later rows.
         f.ctx.walk.name_counters[kLetterR] = 2;
         f.add(2, "R1", "10K//100", {1, 2});
       },
       "R1  1  2  MODR11 10K\n.MODEL  MODR11 RES(TC1=0.0001)\n"},
      {"inductor coefficient is dropped in Berkeley SPICE", kBerkeley,
       [](auto& f) { f.add(3, "L1", "1U//200", {1, 2}); }, "L1  1  2  1U\n"},
      {"inductor coefficient in PSpice", kPspice,
       [](auto& f) {
         f.ctx.walk.name_counters[kLetterL] = 1;
         f.add(3, "L1", "1U//200", {1, 2});
       },
       "L1  1  2  MODL10 1U\n.MODEL  MODL10 IND(TC1=0.0002)\n"},
      {"capacitor coefficient is dropped in Berkeley SPICE", kBerkeley,
       [](auto& f) { f.add(4, "C1", "100N//300", {3, 0}); }, "C1  3  0  100N\n"},
      {"capacitor coefficient in PSpice", kPspice,
       [](auto& f) {
         f.ctx.walk.name_counters[kLetterC] = 1;
         f.add(4, "C1", "100N//300", {3, 0});
       },
       "C1  3  0  MODC10 100N\n.MODEL  MODC10 CAP(TC1=0.0003)\n"},
      {"battery", kBerkeley, [](auto& f) { f.add(1, "V1", "5", {1, 0}); }, "V1  1  0 5\n"},
      {"current source", kPspice, [](auto& f) { f.add(21, "I1", "1M", {2, 0}); }, "I1  2  0 1M\n"},
      {"voltage-controlled voltage source", kBerkeley,
       [](auto& f) { f.add(28, "E1", "10", {2, 0, 1, 0}); }, "E1  2  0  1  0 10\n"},
      {"voltage-controlled current source", kPspice,
       [](auto& f) { f.add(26, "G1", "0.5", {3, 0, 1, 0}); }, "G1  3  0  1  0 0.5\n"},
      {"current-controlled source names the battery between its control nodes", kBerkeley,
       [](auto& f) {
         // The entry lists nodes 0 and 1 while the control nodes are 1 and 0, so a branch must
         // match in either order.
         f.ctx.walk.main_branches = {"V3/0/1"};
         f.add(27, "F1", "10", {2, 0, 1, 0});
       },
       "F1  2  0 V3 10\n"},
      {"control nodes without a branch", kBerkeley,
       [](auto& f) {
         // Sharing node 1 is not enough; both nodes of a branch must fit the control pair.
         f.ctx.walk.main_branches = {"V3/1/2"};
         f.add(27, "F1", "10", {2, 0, 1, 0});
       },
       "* Warning: F1  2  0 *NotFound* 10\n"},
      {"controlling element that is not a voltage source", kPspice,
       [](auto& f) {
         // Both entries lie between nodes 1 and 0 and the first is taken. The search does not go
         // on to V2, so the line names R1 and becomes a warning.
         f.ctx.walk.main_branches = {"R1/1/0", "V2/1/0"};
         f.add(29, "H1", "10", {2, 0, 1, 0});
       },
       "* Warning: H1  2  0 R1 10\n"},
      {"subcircuit pass searches the subcircuit branch table", kBerkeley,
       [](auto& f) {
         f.ctx.main_circuit = false;
         // V1 fits the same control nodes, so a lookup in the wrong table would show as V1 in the
         // deck.
         f.ctx.walk.main_branches = {"V1/1/0"};
         f.ctx.walk.subcircuit_branches = {"V7/1/0"};
         f.add(29, "H1", "10", {2, 0, 1, 0});
       },
       "H1  2  0 V7 10\n"},
      {"transformer", kBerkeley,
       [](auto& f) {
         // The counter holds the last number used, so 2 makes the windings L3 and L4. The first
         // value goes across the first node pair, the second across the second pair, and the third
         // is the coupling on the K line.
         f.ctx.walk.name_counters[kLetterL] = 2;
         f.add(10, "K1", "10M/2.5M/0.99", {1, 0, 2, 0});
       },
       "K1 L3 L4 0.99\nL3  1  0  10M\nL4  2  0  2.5M\n"},
      {"transformer without coupling", kPspice, [](auto& f) { f.add(10, "K1", "10M/2.5M", {1, 0, 2, 0}); },
       "* Values for transformer not fully specified.\n"},
      {"transmission line", kBerkeley, [](auto& f) { f.add(15, "T1", "2/5E-10/50", {1, 0, 2, 0}); },
       "T1  1  0  2  0  Z0=50 TD=1E-009\n"},
      {"transmission line without delay", kPspice, [](auto& f) { f.add(15, "T1", "2//50", {1, 0, 2, 0}); },
       "* Parameters not fully specified for Transmission Lines. Check the circuit.\n"},
      {"user source", kPspice, [](auto& f) { f.add(16, "", "X", {1, 0}); }, "* SPICE does not support User Sources.\n"},
      {"user function", kBerkeley, [](auto& f) { f.add(30, "", "X", {1, 0}); },
       "* SPICE does not support User Functions.\n"},
      {"class without a handler", kBerkeley, [](auto& f) { f.add(kGadgetClass, "", "X", {1, 0}); },
       "* GADGET model not found.\n"},
      {"switch in Berkeley SPICE", kBerkeley, [](auto& f) { f.add(12, "", "V1/2/-3", {1, 2, 3, 0}); },
       "* SPICE Program does not support Switches\n"},
      {"time-dependent switch", kPspice, [](auto& f) { f.add(12, "ST1", "T1/2", {1, 2, 3, 0}); },
       "* No model for Time Dependent Switches exists.\n"},
      {"voltage-controlled switch", kPspice,
       [](auto& f) {
         // The leading V selects voltage control. The rest, 1/2/-3, gives OFF = 1 * 10^-3 = 0.001
         // and, as 1 is below 2, ON = 1.1 * 0.001 = 0.0011.
         f.ctx.walk.name_counters[kLetterS] = 1;
         f.add(12, "S1", "V1/2/-3", {1, 2, 3, 0});
       },
       "S1  1  2  3  0  MODS10\n.MODEL  MODS10 VSWITCH(VON= 0.0011 VOFF= 0.001)\n"},
      {"current-controlled switch", kPspice,
       [](auto& f) {
         f.ctx.walk.name_counters[kLetterW] = 1;
         // The line has to name a branch, so one is placed between the control nodes 3 and 0. With
         // 2 above 1, ON lies below OFF: 0.9 * 0.001 = 0.0009.
         f.ctx.walk.main_branches = {"V5/3/0"};
         f.add(12, "W1", "I2/1/-3", {1, 2, 3, 0});
       },
       "W1  1  2 V5  MODW10\n.MODEL  MODW10 ISWITCH(ION= 0.0009 IOFF= 0.001)\n"},
      {"mutual inductance from a label", kBerkeley,
       [](auto& f) {
         f.ctx.walk.name_counters[kLetterK] = 1;
         int lp = f.add(3, "L1", "10M", {1, 0});
         int ls = f.add(3, "L2", "2.5M", {2, 0});
         f.ctx.walk.inductors = {{"LP", lp}, {"LS", ls}};
         // Only the second entry gives a line: the first is a plain node label, and the third
         // names LX, which is not in the inductor list. The line carries the element names L1 and
         // L2, not LP and LS.
         f.ctx.circuit.labels(0).entries = {{1, "IN"}, {-1, "MUTUAL:LP/LS/0.98"}, {-1, "MUTUAL:LP/LX/0.5"}};
       },
       "L1  1  0  10M\nL2  2  0  2.5M\nK2 L1 L2 0.98\n"},
      {"mutual inductances take the first inductor of a name", kBerkeley,
       [](auto& f) {
         int l1 = f.add(3, "L1", "10M", {1, 0});
         int l2 = f.add(3, "L2", "2.5M", {2, 0});
         int l3 = f.add(3, "L3", "1M", {3, 0});
         // LS stands for both L1 and L3; the first entry wins, so L3 is in neither K line. The
         // names keep their label's order, hence L2 L1 in the second.
         f.ctx.walk.inductors = {{"LS", l1}, {"LP", l2}, {"LS", l3}};
         f.ctx.circuit.labels(0).entries = {{-1, "MUTUAL:LS/LP/0.5"}, {-1, "MUTUAL:LP/LS/0.7"}};
       },
       "L1  1  0  10M\nL2  2  0  2.5M\nL3  3  0  1M\nK1 L1 L2 0.5\nK2 L2 L1 0.7\n"},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps counters, branch tables and deck files from carrying over.
    ElementFixture f(c.dialect);
    c.setup(f);
    EXPECT_EQ(f.run(), c.deck) << c.what;
  }
}

TEST(ElementLines, CountersMoveOnlyForDrawnNames) {
  ElementFixture f(kBerkeley);
  f.ctx.walk.name_counters[kLetterL] = 2;
  f.add(10, "K1", "10M/2.5M", {1, 0, 2, 0});  // not fully specified: draws no names
  // Takes L3 and L4. Had K1 used up a pair, these would be L5 and L6 and the counter would end at
  // 6.
  f.add(10, "K2", "1M/1M/0.5", {1, 0, 2, 0});
  EXPECT_EQ(f.run(), "* Values for transformer not fully specified.\nK2 L3 L4 0.5\nL3  1  0  1M\nL4  2  0  1M\n");
  EXPECT_EQ(f.ctx.walk.name_counters[kLetterL], 4);
  // The inductor list is emptied after the mutual inductance lines.
  EXPECT_TRUE(f.ctx.walk.inductors.empty());
}

// The request is a side effect apart from the deck: T1/2 writes only a comment line, yet it still
// sets uic_request in the main circuit.
TEST(ElementLines, SwitchRequestsUicOnlyInTheMainCircuit) {
  for (bool main : {true, false}) {
    ElementFixture f(kPspice);
    f.ctx.main_circuit = main;
    f.add(12, "ST1", "T1/2", {1, 2, 3, 0});
    f.run();
    EXPECT_EQ(f.ctx.inputs.uic_request, main);
  }
  // The fixture leaves main_circuit true, yet no request is made, as this dialect turns a switch
  // into a comment alone.
  ElementFixture berkeley(kBerkeley);
  berkeley.add(12, "", "V1/2", {1, 2, 3, 0});
  berkeley.run();
  EXPECT_FALSE(berkeley.ctx.inputs.uic_request);
}

TEST(GeneratedModels, EqualTextsShareANameDistinctTextsGetDistinctNames) {
  ElementFixture f(kPspice);
  f.ctx.walk.name_counters[kLetterR] = 3;
  f.ctx.walk.name_counters[kLetterC] = 1;
  f.add(2, "R1", "1K//100", {1, 2});
  f.add(2, "R2", "2K//100", {2, 3});
  f.add(2, "R3", "3K//50", {3, 0});
  f.add(4, "C1", "1N//50", {3, 0});
  f.add(2, "R4", "4K//-20", {3, 0});
  EXPECT_EQ(f.run(),
            "R1  1  2  MODR12 1K\n"
            "R2  2  3  MODR12 2K\n"
            "R3  3  0  MODR13 3K\n"
            "C1  3  0  MODC10 1N\n"
            "R4  3  0  MODR14 4K\n"
            ".MODEL  MODR12 RES(TC1=0.0001)\n"
            ".MODEL  MODR13 RES(TC1=5E-005)\n"
            ".MODEL  MODC10 CAP(TC1=5E-005)\n"
            ".MODEL  MODR14 RES(TC1=-2E-005)\n");
  ASSERT_EQ(f.ctx.models.generated.size(), 4u);
  // The key is the element letter with the coefficient text, listed in order of first use: R/100,
  // R/50, C/50, R/-20. The letter keeps R3 and C1 apart although both have 50.
  EXPECT_EQ(f.ctx.models.generated[0].text, "R/100");
  EXPECT_EQ(f.ctx.models.generated[2].text, "C/50");
  // Each generated entry records its place in the generated model list.
  for (std::size_t r = 0; r < f.ctx.models.entries.size(); ++r) EXPECT_EQ(f.ctx.models.entries[r].record, static_cast<int>(r));
}

}  // namespace
}  // namespace qlx::exporter

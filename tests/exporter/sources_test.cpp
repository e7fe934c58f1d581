// Library sources (pulse, sine, polynomial) and the analysis inputs the sources record.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/text.h"
#include "exporter/sources.h"
#include "tests/exporter/element_fixture.h"

namespace qlx::exporter {
namespace {

using testing::ElementFixture;

constexpr int kBerkeley = 1;
constexpr int kPspice = 2;

void pulse_record(ElementFixture& f) {
  f.alias(formats::kPul, 0, "CLK");
  const float times[] = {0.0f, 5.0f, 1e-9f, 2e-9f, 10e-9f, 11e-9f, 20e-9f};
  for (int p = 0; p < 7; ++p) f.param(formats::kPul, 0, p, times[p]);
}

void sine_record(ElementFixture& f, float phase, float resistance) {
  f.alias(formats::kSin, 3, "S1");
  f.param(formats::kSin, 3, 0, 1000.0f);
  f.param(formats::kSin, 3, 1, 2.0f);
  f.param(formats::kSin, 3, 2, 0.5f);
  f.param(formats::kSin, 3, 3, phase);
  f.param(formats::kSin, 3, 4, resistance);
}

// y = p0 + p1 x^p2 + p3 x^p4 + p5 x^p6, operator p7, source kind p8.
void poly_record(ElementFixture& f, std::vector<float> p) {
  f.alias(formats::kPol, 1, "AMP");
  for (int j = 0; j < 9; ++j) f.param(formats::kPol, 1, j, p[static_cast<std::size_t>(j)]);
}

struct SourceCase {
  const char* what;
  int dialect;
  std::function<void(ElementFixture&)> setup;
  std::string deck;
};

TEST(Sources, LibrarySourceLines) {
  const std::vector<SourceCase> cases = {
      {"pulse", kBerkeley,
       [](auto& f) {
         pulse_record(f);
         f.add(13, "VCLK", "CLK", {1, 0});
       },
       "VCLK  1  0  PULSE  0 5 1E-009 1E-009 1E-009 8E-009 2E-008\n"},
      {"pulse in PSpice", kPspice,
       [](auto& f) {
         pulse_record(f);
         f.add(13, "VCLK", "CLK", {1, 0});
       },
       "VCLK  1  0  PULSE ( 0 5 1E-009 1E-009 1E-009 8E-009 2E-008)\n"},
      {"pulse not in the library", kBerkeley,
       [](auto& f) {
         pulse_record(f);
         f.add(13, "VX", "CLOCK", {1, 0});
       },
       "* CLOCK not found in current library.\n"},
      {"sine with source resistance 1", kBerkeley,
       [](auto& f) {
         sine_record(f, 0.0f, 1.0f);
         f.add(17, "VS1", "S1", {1, 0});
       },
       "VS1  1  0 SIN  0.5 2 1000 0 \n"},
      {"sine with source resistance 1.5 in PSpice", kPspice,
       [](auto& f) {
         sine_record(f, -1.5708f, 1.5f);
         f.add(17, "VS1", "S1", {1, 0});
       },
       "* Warning: SPICE does not include the 1.5 OHMS Resistance found in the QLX\n"
       "* Library of the following Sine Source. Your SPICE output may vary slightly.\n"
       // -1.5708 / (2 pi 1000) = -2.500006E-4: six digits.
       "VS1  1  0 SIN  (  0.5 2 1000 -0.000250001 )\n"},
      {"polynomial in POLY(1) form", kBerkeley,
       [](auto& f) {
         poly_record(f, {0, 2, 1, 0.5f, 2, 0, 0, 0, 2});
         f.add(11, "EAMP", "AMP", {2, 0, 1, 0});
       },
       "EAMP  2  0  POLY(1)  1  0  0 2 0.5\n"},
      {"polynomial with a non-whole exponent takes the plain form", kBerkeley,
       [](auto& f) {
         poly_record(f, {3, 2, 1.5f, 0, 0, 0, 0, 0, 2});
         f.add(11, "EAMP", "AMP", {2, 0, 1, 0});
       },
       "EAMP  2  0  1  0  3\n"},
      {"plain form without a constant writes 1", kBerkeley,
       [](auto& f) {
         poly_record(f, {0, 2, 13, 0, 0, 0, 0, 0, 0});
         f.add(11, "GAMP", "AMP", {2, 0, 1, 0});
       },
       "GAMP  2  0  1  0  1\n"},
      {"voltage-controlled polynomial with an operator code", kPspice,
       [](auto& f) {
         poly_record(f, {1, 2, 1, 0, 0, 0, 0, 1, 0});
         f.add(11, "GAMP", "AMP", {2, 0, 1, 0});
       },
       "* The input operator of the next Poly Source can only be a voltage difference.\n"
       "* The output of the SPICE program may differ.\n"
       "GAMP  2  0  POLY(1)  1  0  1 2\n"},
      {"current-controlled polynomial never warns about the operator", kBerkeley,
       [](auto& f) {
         f.ctx.walk.main_branches = {"V1/1/0"};
         poly_record(f, {1, 2, 1, 0, 0, 0, 0, 1, 1});
         f.add(11, "FAMP", "AMP", {2, 0, 1, 0});
       },
       "FAMP  2  0  POLY(1) V1  1 2\n"},
      {"source kind 3 is H with the controlling source form", kBerkeley,
       [](auto& f) {
         poly_record(f, {0, 4, 2, 0, 0, 0, 0, 0, 3});
         f.add(11, "HAMP", "AMP", {2, 0, 1, 0});
       },
       "* Warning: HAMP  2  0  POLY(1) *NotFound*  0 0 4\n"},
  };
  for (const auto& c : cases) {
    ElementFixture f(c.dialect);
    c.setup(f);
    EXPECT_EQ(f.run(), c.deck) << c.what;
  }
}

// A record's waveform text is made once and kept for the run: elements of the same
// record repeat it, in every pass, and the same record of another library's file has
// its own values.
TEST(Sources, RecordValuesAreKeptPerParameterFileAndRecord) {
  ElementFixture f(kBerkeley);
  pulse_record(f);
  f.alias(formats::kPul, 1, "FAST");
  f.param(formats::kPul, 1, 1, 3.0f);
  poly_record(f, {0, 2, 1, 0.5f, 2, 0, 0, 0, 2});
  f.add(13, "VA", "CLK", {1, 0});
  f.add(13, "VB", "FAST", {2, 0});
  f.add(13, "VC", "CLK", {3, 0});
  f.add(11, "EAMP", "AMP", {2, 0, 1, 0});
  f.add(11, "EBMP", "AMP", {3, 0, 1, 0});
  const std::string deck =
      "VA  1  0  PULSE  0 5 1E-009 1E-009 1E-009 8E-009 2E-008\n"
      "VB  2  0  PULSE  0 3 0 0 0 0 0\n"
      "VC  3  0  PULSE  0 5 1E-009 1E-009 1E-009 8E-009 2E-008\n"
      "EAMP  2  0  POLY(1)  1  0  0 2 0.5\n"
      "EBMP  3  0  POLY(1)  1  0  0 2 0.5\n";
  EXPECT_EQ(f.run(false), deck);
  EXPECT_EQ(f.run(false), deck);

  // Library OTHER: record 0 of its pulse file has another high level, its polynomial
  // record a non-whole exponent (the plain form with the constant 1, a G source's node
  // list).
  formats::ParameterFile pulses(formats::kPul);
  pulses.set(0, 1, 0, 7.0f);
  ASSERT_TRUE(formats::write_array_image(f.ctx.library.data_directory + "OTHER.PUL", pulses.data()));
  formats::ParameterFile polynomials(formats::kPol);
  polynomials.set(0, 1, 1, 2.0f);
  polynomials.set(0, 2, 1, 13.0f);
  ASSERT_TRUE(formats::write_array_image(f.ctx.library.data_directory + "OTHER.POL", polynomials.data()));
  f.ctx.library.library_name = "OTHER";
  EXPECT_EQ(f.run(false),
            "VA  1  0  PULSE  0 7 0 0 0 0 0\n"
            "VB  2  0  PULSE  0 0 0 0 0 0 0\n"
            "VC  3  0  PULSE  0 7 0 0 0 0 0\n"
            "EAMP  2  0  1  0  1\n"
            "EBMP  3  0  1  0  1\n");
}

TEST(Sources, AnalysisInputsOfTheMainCircuit) {
  ElementFixture f(kBerkeley);
  pulse_record(f);
  f.ctx.analysis_letters = "TDA";
  f.ctx.circuit.main_labels.entries = {{3, "IN"}};
  f.ctx.circuit.ac_block[7] = "IN";     // a label: node 3 to ground
  f.ctx.circuit.dc_block[2] = "1";      // sweep 2: node 1 to ground
  f.ctx.circuit.dc_block[5] = "0/1  ";  // sweep 1: the same pair, written the other way
  f.add(1, "V1", "5", {1, 0});
  f.add(13, "VCLK", "CLK", {3, 0});
  f.add(21, "I1", "1M", {4, 0});
  EXPECT_EQ(f.run(),
            "V1  1  0 5\n"
            "VCLK  3  0  AC 1  PULSE  0 5 1E-009 1E-009 1E-009 8E-009 2E-008\n"
            "I1  4  0 1M\n");
  EXPECT_EQ(f.ctx.inputs.dc_sweep_source1, "V1");
  EXPECT_EQ(f.ctx.inputs.dc_sweep_source2, "V1");
  EXPECT_EQ(f.ctx.inputs.ac_input_source, "VCLK");
}

TEST(Sources, ALaterAcMatchOverwritesAndBatteriesPutTheMarkAfterTheValue) {
  ElementFixture f(kPspice);
  f.ctx.analysis_letters = "A";
  f.ctx.circuit.ac_block[7] = "2/0";
  f.ctx.circuit.dc_block[2] = "2";  // no D letter: not recorded
  f.add(1, "V1", "5", {2, 0});
  f.add(21, "I1", "1M", {0, 2});
  EXPECT_EQ(f.run(), "V1  2  0 5 AC 1 \nI1  0  2 1M AC 1 \n");
  EXPECT_EQ(f.ctx.inputs.ac_input_source, "I1");
  EXPECT_EQ(f.ctx.inputs.dc_sweep_source2, "");
}

TEST(Sources, SubcircuitSourcesAreNeverAnalysisInputs) {
  ElementFixture f(kBerkeley);
  f.ctx.main_circuit = false;
  f.ctx.analysis_letters = "TDA";
  f.ctx.circuit.ac_block[7] = "1";
  f.ctx.circuit.dc_block[5] = "1";
  f.add(1, "V1", "5", {1, 0});
  EXPECT_EQ(f.run(), "V1  1  0 5\n");
  EXPECT_EQ(f.ctx.inputs.ac_input_source, "");
  EXPECT_EQ(f.ctx.inputs.dc_sweep_source1, "");
}

TEST(Sources, NodeSpecificationAndBranchLookup) {
  RunContext ctx;
  // Two labels of one text: the first one counts.
  ctx.circuit.main_labels.entries = {{7, "OUT"}, {9, "5"}, {4, "OUT"}};
  LabelIndex index;
  index.build(ctx.circuit.main_labels);
  struct Case {
    std::string spec;
    int a, b;
    bool match;
  };
  const std::vector<Case> cases = {
      {"3", 3, 0, true},     {"0/3", 3, 0, true}, {"3/4", 4, 3, true}, {"3/4", 3, 0, false},
      {"OUT", 7, 0, true},   {"OUT  ", 0, 7, true}, {"5", 5, 0, false},  // the label 5 is node 9
      {"5", 9, 0, true},     {"x/2", 0, 2, true}, {"", 0, 0, true}, {"OUT", 4, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(node_specification_match(index, c.spec, c.a, c.b), c.match) << c.spec << " " << c.a << "," << c.b;
  }

  const BranchTable table = {"R1/1/2", "V1/2/1", "VOUT/7/0"};
  EXPECT_EQ(branch_lookup(ctx.circuit.main_labels, table, 2, 1), "R1");
  EXPECT_EQ(branch_lookup(ctx.circuit.main_labels, table, 0, 7), "VOUT");
  EXPECT_EQ(branch_lookup(ctx.circuit.main_labels, table, 3, 0), "*NotFound*");
}

// An element's entry added by its name and nodes indexes as the same text added whole,
// also when the name holds a '/' (its node text then starts inside the name) or a node
// is negative.
TEST(BranchTable, EntryByNameAndNodesIndexesLikeItsText) {
  struct Element {
    std::string name;
    std::int16_t node1, node2;
  };
  const std::vector<Element> elements = {
      {"R1", 1, 2}, {"V1", 2, 1}, {"DA/3", 4, 5}, {"", 7, 0}, {"X/", -1, 3}, {"R2", 1, 2}, {"L1", 0, -1},
      // Numbers of every length, written two digits at a time.
      {"R3", 9, 10}, {"R4", 99, 100}, {"R5", 999, 1000}, {"R6", 12345, -32768}, {"R7", 32767, -10},
      // Names about the 16 bytes an entry keeps itself, a '/' at either end of them.
      {"RABCDEFGHIJKLMNO", 1, 2}, {"RABCDEFGHIJKLMN/", 3, 4}, {"/ABCDEFGHIJKLMNO", 4, 3}, {"RABCDEFGHIJKLMNOP", 2, 1},
      // A name whose rest holds a second '/' (both numbers read from the name), or a
      // number followed by other characters (the first node is the second number).
      {"A/5/6", 1, 2}, {"B/2x", 6, 7}, {"C/ 3", -1, 0}, {"D/-4/", 5, 5},
  };
  BranchTable by_nodes;
  BranchTable by_text;
  for (const Element& e : elements) {
    by_nodes.add(e.name, e.node1, e.node2);
    by_text.add(e.name + "/" + std::to_string(e.node1) + "/" + std::to_string(e.node2));
  }
  ASSERT_EQ(by_nodes.entries(), by_text.entries());
  for (int e = 0; e < by_text.size(); ++e) {
    EXPECT_EQ(by_nodes.name(e), by_text.name(e)) << e;
    EXPECT_EQ(by_nodes.node_text(e), by_text.node_text(e)) << e;
    EXPECT_EQ(by_nodes.next_numbered(e), by_text.next_numbered(e)) << e;
  }
  for (int a = -4; a <= 7; ++a) {
    for (int b = -4; b <= 7; ++b) EXPECT_EQ(by_nodes.first_numbered(a, b), by_text.first_numbered(a, b)) << a << "," << b;
  }
  for (std::string_view text : {"1/2", "3/4/5", "7/0", "/-1/3", "0/-1", "4/5", "2/1", "9/9", "01/2", "1/02", "-0/-1",
                                 "0/-01", "1/2 ", "1/", "/2", "", "-1/3", "-/3", "1/2/", "5/6/1/2", "2x/6/7", " 3/-1/0",
                                 "-4//5/5"})
    EXPECT_EQ(by_nodes.first_with_text(text), by_text.first_with_text(text)) << text;
  // A cleared table finds nothing of before, and fills again as the first time.
  by_nodes.clear();
  EXPECT_EQ(by_nodes.first_numbered(1, 2), -1);
  for (const Element& e : elements) by_nodes.add(e.name, e.node1, e.node2);
  EXPECT_EQ(by_nodes.entries(), by_text.entries());
  for (int a = -1; a <= 7; ++a) {
    for (int b = -1; b <= 7; ++b) EXPECT_EQ(by_nodes.first_numbered(a, b), by_text.first_numbered(a, b)) << a << "," << b;
  }
}

// The lookup finds the first entry whose node text names the pair as a node
// specification does (a label's text naming its node and 0, else the numbers), over
// random labels (texts repeated, some like node numbers) and entries.
// Whether a node text names (a, b), found by scanning the labels in order: the first
// label of the text stands for (its node, 0), any other text reads as "n1/n2".
bool names_by_scan(const NodeLabelList& labels, std::string_view text, int a, int b) {
  const auto names = [&](int first, int second) { return (a == first && b == second) || (a == second && b == first); };
  const std::string_view trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
  for (const NodeLabel& label : labels.entries)
    if (label.text == trimmed) return names(label.node, 0);
  const std::size_t slash = text.find('/');
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  return names(console::parse_number(text.substr(0, slash)), console::parse_number(rest.substr(0, rest.find('/'))));
}

TEST(BranchLookup, FirstEntryWhoseNodeTextNamesThePair) {
  const std::vector<std::string> texts = {"IN", "OUT", "5", "1/2", "0/3", "3", "2/1"};
  std::mt19937 random(7);
  // One list and one index for every round: the index is built again from the same
  // list, whose labels change from round to round (or stay as they were).
  NodeLabelList labels;
  LabelIndex index;
  for (int round = 0; round < 200; ++round) {
    labels.entries.clear();
    for (int k = static_cast<int>(random() % 6); k > 0; --k)
      labels.entries.push_back({static_cast<std::int16_t>(static_cast<int>(random() % 6) - 1), texts[random() % texts.size()]});
    BranchTable table;
    for (int k = 0; k < 12; ++k) {
      const std::string name = "E" + std::to_string(k);
      if (random() % 3 == 0) {
        table.add(name + "/" + texts[random() % texts.size()] + (random() % 2 ? "  " : ""));
      } else {
        table.add(name, static_cast<std::int16_t>(static_cast<int>(random() % 6) - 1),
                  static_cast<std::int16_t>(static_cast<int>(random() % 6) - 1));
      }
    }
    index.build(labels);
    for (int a = -1; a <= 4; ++a) {
      for (int b = -1; b <= 4; ++b) {
        std::string_view expected = kNotFound;
        for (int e = 0; e < table.size(); ++e) {
          if (names_by_scan(labels, table.node_text(e), a, b)) {
            expected = table.name(e);
            break;
          }
        }
        EXPECT_EQ(branch_lookup(index, table, a, b), expected) << round << ": " << a << "," << b;
      }
    }
  }
}

}  // namespace
}  // namespace qlx::exporter

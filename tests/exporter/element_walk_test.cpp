#include "exporter/element_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "exporter/deck.h"

#include "exporter_fixture.h"

namespace qlx::exporter {
namespace {

// Kind k of this table has element class kClasses[k - 1].
const std::vector<KindRow> kKinds = {
    {"BATTERY", 1, "12"},   {"RESISTOR", 2, "12"}, {"INDUCTOR", 3, "12"}, {"CAPACITOR", 4, "12"},
    {"DIODE", 5, "21"},     {"NPN", 6, "123"},     {"PNP", 7, "312"},     {"PMOS", 8, "1234"},
    {"NMOS", 9, "1234"},    {"XFMR", 10, "1234"},  {"SWITCH", 12, "1234"}, {"PULSE", 13, "12"},
    {"TLINE", 15, "1234"},  {"SINE", 17, "12"},    {"OPAMP", 19, "123"},  {"ISOURCE", 21, "12"},
    {"PJFET", 24, "123"},   {"NJFET", 25, "123"},  {"GSRC", 26, "1234"},  {"FSRC", 27, "1234"},
    {"ESRC", 28, "1234"},   {"HSRC", 29, "1234"},  {"USER", 16, "12"},    {"SUBCKT", 22, "12345678"},
    {"USERFN", 30, "12"},
};

int kind_of(const char* name) {
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    if (std::string(kKinds[k].name) == name) return static_cast<int>(k) + 1;
  }
  return 0;
}

struct Placed {
  const char* kind;
  std::array<std::int16_t, 8> nodes;
  const char* text;
};

void load(RunContext& ctx, int cell, const std::vector<Placed>& parts) {
  int i = 0;
  for (const Placed& p : parts) {
    Component& c = ctx.circuit.component(++i);
    c = Component{};
    c.kind = static_cast<std::int16_t>(kind_of(p.kind));
    c.pin_nodes = p.nodes;
    c.attribute_text = p.text;
  }
  ctx.circuit.count(cell) = static_cast<std::int16_t>(i);
}

constexpr std::array<std::int16_t, 8> kNodes = {10, 20, 30, 40, 50, 60, 70, 80};

TEST(ElementWalk, NamesAndNodeOrderOfEveryClass) {
  struct Expect {
    Placed part;
    const char* name;
    std::array<std::int16_t, 4> rows;
  };
  // Rows shown with the file's value where the mapping leaves a row alone.
  const Expect table[] = {
      {{"BATTERY", kNodes, "VCC"}, "VCC", {10, 20, 30, 40}},
      {{"RESISTOR", kNodes, "1K"}, "R1K", {10, 20, 30, 40}},
      {{"RESISTOR", kNodes, "1K"}, "R1KA", {10, 20, 30, 40}},
      {{"RESISTOR", kNodes, "1K"}, "R1KAA", {10, 20, 30, 40}},
      {{"RESISTOR", kNodes, "100"}, "R1", {10, 20, 30, 40}},
      {{"RESISTOR", kNodes, "12"}, "R2", {10, 20, 30, 40}},
      {{"RESISTOR", kNodes, "R5K"}, "R5K", {10, 20, 30, 40}},
      {{"CAPACITOR", kNodes, "C10"}, "C1", {10, 20, 30, 40}},
      {{"CAPACITOR", kNodes, "LOAD  "}, "CLOAD", {10, 20, 30, 40}},
      {{"INDUCTOR", kNodes, "L1"}, "L1", {10, 20, 30, 40}},
      {{"DIODE", kNodes, "D1N914"}, "D1", {20, 10, 30, 40}},
      {{"DIODE", kNodes, "D1N914"}, "D2", {20, 10, 30, 40}},
      {{"NPN", kNodes, "Q2N2222"}, "Q1", {30, 10, 20, 40}},
      {{"PNP", kNodes, "Q2N2907"}, "Q2", {20, 30, 10, 40}},
      {{"PMOS", kNodes, "P1"}, "M1", {20, 10, 30, 40}},
      {{"NMOS", kNodes, "N1"}, "M2", {20, 10, 30, 40}},
      {{"XFMR", kNodes, "T1"}, "KT1", {10, 20, 30, 40}},
      {{"SWITCH", kNodes, "VON"}, "SVON", {30, 40, 10, 20}},
      {{"SWITCH", kNodes, "ION"}, "WION", {30, 40, 10, 20}},
      {{"PULSE", kNodes, "IN"}, "VIN", {10, 20, 30, 40}},
      {{"SINE", kNodes, "VS1"}, "VS1", {10, 20, 30, 40}},
      {{"TLINE", kNodes, "Z50"}, "TZ50", {10, 20, 30, 40}},
      {{"OPAMP", kNodes, "LM741"}, "X1", {20, 10, 30, 40}},
      {{"ISOURCE", kNodes, "IB"}, "IB", {20, 10, 0, 0}},
      {{"PJFET", kNodes, "J1"}, "J1", {20, 10, 30, 40}},
      {{"NJFET", kNodes, "J2"}, "J2", {20, 10, 30, 40}},
      {{"GSRC", kNodes, "M"}, "GM", {40, 30, 10, 20}},
      {{"FSRC", kNodes, "X"}, "FX", {40, 30, 10, 20}},
      {{"ESRC", kNodes, "GAIN"}, "EGAIN", {30, 40, 10, 20}},
      {{"HSRC", kNodes, "HX"}, "HX", {30, 40, 10, 20}},
      {{"USER", kNodes, "U"}, "", {10, 20, 30, 40}},
      {{"SUBCKT", kNodes, "AMP"}, "", {10, 20, 30, 40}},
      {{"USERFN", kNodes, "F"}, "", {10, 20, 30, 40}},
  };
  RunContext ctx;
  ctx.spice_dialect = 2;
  set_kinds(ctx, kKinds);
  std::vector<Placed> parts;
  for (const Expect& e : table) parts.push_back(e.part);
  load(ctx, 0, parts);
  // No library is loaded, so the element pass that follows the walk stops at its first
  // lookup (the diode); names, rows and tables are complete by then and the inductor
  // list is still there.
  ASSERT_TRUE(walk_elements(ctx, 0, 0).is_failed());
  for (std::size_t i = 0; i < std::size(table); ++i) {
    const Component& c = ctx.circuit.component(static_cast<int>(i) + 1);
    EXPECT_EQ(c.element_name, table[i].name) << "component " << i + 1 << " " << table[i].part.text;
    for (std::size_t row = 0; row < 4; ++row) {
      EXPECT_EQ(c.pin_nodes[row], table[i].rows[row]) << table[i].name << " row " << row;
    }
    for (std::size_t row = 4; row < 8; ++row) EXPECT_EQ(c.pin_nodes[row], kNodes[row]);
  }
  // The transmission line, op-amp and FETs register no branch; the voltage sources,
  // and in PSpice the two-poles and controlled sources, do.
  const std::vector<std::string> branches = {
      "VCC/10/20",  "R1K/10/20",  "R1KA/10/20", "R1KAA/10/20", "R1/10/20", "R2/10/20",
      "R5K/10/20",  "C1/10/20",   "CLOAD/10/20", "L1/10/20",   "D1/20/10", "D2/20/10",
      "SVON/30/40", "WION/30/40", "VIN/10/20",  "VS1/10/20",   "GM/40/30", "FX/40/30",
      "EGAIN/30/40", "HX/30/40",
  };
  EXPECT_EQ(ctx.walk.main_branches.entries(), branches);
  EXPECT_TRUE(ctx.walk.subcircuit_branches.entries().empty());
  ASSERT_EQ(ctx.walk.inductors.size(), 1u);
  EXPECT_EQ(ctx.walk.inductors[0].name, "L1");
  EXPECT_EQ(ctx.walk.inductors[0].component, 10);
}

TEST(ElementWalk, BerkeleyBranchTableAndUnnamedSwitch) {
  RunContext ctx;
  ctx.spice_dialect = 1;
  set_kinds(ctx, kKinds);
  load(ctx, 0,
       {{"BATTERY", kNodes, "1"}, {"RESISTOR", kNodes, "1K"}, {"SWITCH", kNodes, "VON"},
        {"PULSE", kNodes, "P"}, {"SINE", kNodes, "S"}, {"DIODE", kNodes, "D"}});
  (void)walk_elements(ctx, 0, 0);
  EXPECT_EQ(ctx.circuit.component(1).element_name, "V1");
  EXPECT_EQ(ctx.circuit.component(3).element_name, "");
  // The switch is still mapped.
  EXPECT_EQ(ctx.circuit.component(3).pin_nodes[0], 30);
  EXPECT_EQ(ctx.walk.main_branches.entries(), (std::vector<std::string>{"V1/10/20", "VP/10/20", "VS/10/20"}));
}

TEST(ElementWalk, DerivedNamesStayUniqueWhateverTheOrderAndCase) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{"1KA", "1K", "1K"}, {"R1KA", "R1K", "R1KAA"}},
      // SPICE reads R10k and R10K as one name.
      {{"10k", "10K", "10Ka"}, {"R10k", "R10KA", "R10KaA"}},
      // An "A" that starts the second packed word, and one of another case.
      {{"XXXXXXX", "XXXXXXX", "XXXXXXX", "xxxxxxx"}, {"RXXXXXXX", "RXXXXXXXA", "RXXXXXXXAA", "RxxxxxxxAAA"}},
      // Names that grow past the 16 bytes of two packed words.
      {{"XXXXXXXXXXXXXX", "XXXXXXXXXXXXXX", "XXXXXXXXXXXXXX", "RXXXXXXXXXXXXXX"},
       {"RXXXXXXXXXXXXXX", "RXXXXXXXXXXXXXXA", "RXXXXXXXXXXXXXXAA", "RXXXXXXXXXXXXXXAAA"}},
      // A name that fills the two words, one of 16 bytes that has its letter, one past
      // them, and one of another case that grows past them.
      {{"XXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXX", "RXXXXXXXXXXXXXXX", "RXXXXXXXXXXXXXXXA", "xxxxxxxxxxxxxxx"},
       {"RXXXXXXXXXXXXXXX", "RXXXXXXXXXXXXXXXA", "RXXXXXXXXXXXXXXXAA", "RXXXXXXXXXXXXXXXAAA", "RxxxxxxxxxxxxxxxAAAA"}},
  };
  // Names far past the packed words.
  const std::string long_text(62, 'X');
  const std::string long_name = "R" + long_text;
  Case long_names{{long_text, long_text, long_text, long_text, long_text},
                  {long_name, long_name + "A", long_name + "AA", long_name + "AAA", long_name + "AAAA"}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(long_names);
  for (const Case& c : all) {
    RunContext ctx;
    set_kinds(ctx, kKinds);
    std::vector<Placed> placed;
    for (const std::string& text : c.texts) placed.push_back({"RESISTOR", kNodes, text.c_str()});
    load(ctx, 0, placed);
    (void)walk_elements(ctx, 0, 0);
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(ctx.circuit.component(static_cast<int>(i) + 1).element_name, c.names[i]) << c.texts[i];
  }
}

// Each add against a plain list of upper-case forms, for names on both sides of the
// packed size, bytes above 0x7F (never folded), a cleared table and one that grows.
TEST(TakenNames, AgreesWithAListOfUpperCaseForms) {
  const std::vector<std::string> names = {
      "R1K",      "r1k",       "R1k ",      "RABCDEFG",          "rabcdefg",         "RABCDEFGH",
      "RabcdefgH", "R123456789012345", "r123456789012345", "R1234567890123456", "r1234567890123456",
      "R\xe4X",   "R\xc4X",    "R\xc4x",    "R{}",               "R[]",              "R@`",
      "r@`",      "R",         "r",         "RA",                "Ra"};
  auto upper = [](const std::string& name) {
    std::string form = name;
    for (char& ch : form)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return form;
  };
  TakenNames taken;
  for (int walk = 0; walk < 3; ++walk) {
    taken.clear();
    std::vector<std::string> forms;
    // The third walk adds enough names to grow the table several times.
    std::vector<std::string> walk_names = names;
    if (walk == 2)
      for (int k = 0; k < 2000; ++k) walk_names.push_back((k % 2 ? "q" : "Q") + std::to_string(k / 2) + "x");
    for (const std::string& name : walk_names) {
      const bool known = std::find(forms.begin(), forms.end(), upper(name)) != forms.end();
      EXPECT_EQ(taken.add(name), !known) << walk << " " << name;
      if (!known) forms.push_back(upper(name));
      EXPECT_TRUE(taken.contains(name)) << name;
    }
    EXPECT_FALSE(taken.add(""));
    EXPECT_FALSE(taken.contains("RNEVER"));
    EXPECT_FALSE(taken.contains("RNEVERNEVERNEVERNEVER"));
  }
}

// A derived name never has the form of a generated one (its letter and digits), which
// is why generated names are not kept among the taken names.
TEST(ElementWalk, DerivedNamesNeverLookGenerated) {
  RunContext ctx;
  std::mt19937 random(11);
  const std::string alphabet = "0123456789RrAa/ .";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = static_cast<int>(random() % 6); k > 0; --k) text += alphabet[random() % alphabet.size()];
    if (round % 500 == 0) ctx.walk.taken_names.clear();
    if (!derived_name(ctx.walk, ctx.circuit, kLetterR, text, 1)) continue;
    const std::string& name = ctx.circuit.component(1).element_name;
    const bool generated_form = name.size() >= 2 && name[0] == 'R' &&
                                name.find_first_not_of("0123456789", 1) == std::string::npos;
    EXPECT_FALSE(generated_form) << text << " gave " << name;
  }
}

TEST(NodeTexts, AsAppendIntWritesTheNumbers) {
  const std::vector<std::int16_t> nodes = {0, 1, 9, 10, 99, 100, 999, 1000, 32767, -1, -32768, 7, 0, 999};
  NodeTexts texts;
  for (std::size_t count = 0; count <= 8; ++count) {
    for (std::size_t first = 0; first + count <= nodes.size(); ++first) {
      std::string expected = "X";
      for (std::size_t k = first; k < first + count; ++k) {
        expected += "  ";
        append_int(expected, nodes[k]);
      }
      expected += ' ';
      std::string line = "X";
      texts.append(line, nodes.data() + first, count);
      EXPECT_EQ(line, expected) << first << " " << count;
    }
  }
}

TEST(ElementWalk, CountersRunOnIntoSubcircuits) {
  RunContext ctx;
  ctx.spice_dialect = 2;
  set_kinds(ctx, kKinds);
  load(ctx, 0, {{"DIODE", kNodes, "DX"}, {"DIODE", kNodes, "DX"}, {"RESISTOR", kNodes, "100"}});
  (void)walk_elements(ctx, 0, 0);
  EXPECT_EQ(ctx.circuit.component(1).element_name, "D1");
  EXPECT_EQ(ctx.circuit.component(2).element_name, "D2");
  EXPECT_EQ(ctx.circuit.component(3).element_name, "R1");
  std::size_t main_entries = ctx.walk.main_branches.entries().size();

  ctx.main_circuit = false;
  load(ctx, 0, {{"DIODE", kNodes, "DX"}});
  (void)walk_elements(ctx, 0, 1);
  EXPECT_EQ(ctx.circuit.component(1).element_name, "D3");
  EXPECT_EQ(ctx.walk.main_branches.entries().size(), main_entries);
  EXPECT_EQ(ctx.walk.subcircuit_branches.entries(), (std::vector<std::string>{"D3/20/10"}));
  // The next walk starts its own subcircuit branch table.
  load(ctx, 0, {{"RESISTOR", kNodes, "7"}});
  (void)walk_elements(ctx, 0, 2);
  EXPECT_EQ(ctx.walk.subcircuit_branches.entries(), (std::vector<std::string>{"R2/10/20"}));
}

TEST(ElementWalk, RlcSubstitution) {
  RunContext ctx;
  ctx.spice_dialect = 2;
  set_kinds(ctx, kKinds);
  formats::set_rlc_entry(ctx.library.rlc, 0, "", "99");  // blank name: matches nothing
  formats::set_rlc_entry(ctx.library.rlc, 1, "RL", "4.7K");
  formats::set_rlc_entry(ctx.library.rlc, 2, "LX", "10U");
  formats::set_rlc_entry(ctx.library.rlc, 3, "SW1", "IOFF");
  load(ctx, 0,
       {{"CAPACITOR", kNodes, "RL"}, {"RESISTOR", kNodes, ""}, {"INDUCTOR", kNodes, "LX"},
        {"SWITCH", kNodes, "SW1"}, {"RESISTOR", kNodes, "RL "}, {"CAPACITOR", kNodes, "CX"}});
  // The element pass empties the inductor list after its mutual inductance lines; a
  // MUTUAL label shows what the list held: it finds LX, so the pass draws a K name.
  ctx.circuit.labels(0).entries = {{-1, "MUTUAL:LX/LX/1"}};
  TempDir dir;
  ASSERT_TRUE(ctx.deck.open((dir.path() / "DECK.TR").string()).is_ok());
  ASSERT_TRUE(walk_elements(ctx, 0, 0).is_ok());
  // A matched text takes the entry's value, blanks included, and a generated name.
  EXPECT_EQ(ctx.circuit.component(1).attribute_text, "4.7K            ");
  EXPECT_EQ(ctx.circuit.component(1).element_name, "C1");
  // An empty text never takes a blank entry's value.
  EXPECT_EQ(ctx.circuit.component(2).attribute_text, "");
  EXPECT_EQ(ctx.circuit.component(2).element_name, "R");
  // The inductor list keeps the text as it was before the replacement.
  EXPECT_EQ(ctx.circuit.component(3).attribute_text, "10U             ");
  EXPECT_EQ(ctx.circuit.component(3).element_name, "L1");
  EXPECT_EQ(ctx.walk.name_counters[kLetterK], 1);
  // The switch letter follows the replaced text: IOFF gives W.
  EXPECT_EQ(ctx.circuit.component(4).attribute_text, "IOFF            ");
  EXPECT_EQ(ctx.circuit.component(4).element_name, "W1");
  // The attribute text is compared as it is: "RL " is not "RL".
  EXPECT_EQ(ctx.circuit.component(5).attribute_text, "RL ");
  EXPECT_EQ(ctx.circuit.component(5).element_name, "RL");  // already begins with R
  EXPECT_EQ(ctx.circuit.component(6).element_name, "CX");
}

TEST(ElementWalk, PinOrderOfAKind) {
  RunContext ctx;
  set_kinds(ctx, {{"A", 2, "21"}, {"B", 6, "3 1x9082"}, {"C", 2, ""}});
  EXPECT_EQ(ctx.kinds.definitions.spice_pins(1), (std::array<int, 8>{1, 0, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(ctx.kinds.definitions.spice_pins(2), (std::array<int, 8>{2, -1, 0, -1, -1, -1, 7, 1}));
  EXPECT_EQ(ctx.kinds.definitions.spice_pins(3), (std::array<int, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(ctx.kinds.definitions.spice_pins(40), (std::array<int, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(ElementWalk, GeneratedAndPrefixedNames) {
  RunContext ctx;
  EXPECT_EQ(generated_name(ctx.walk.name_counters, kLetterR), "R1");
  EXPECT_EQ(generated_name(ctx.walk.name_counters, kLetterR), "R2");
  EXPECT_EQ(generated_name(ctx.walk.name_counters, kLetterQ), "Q1");
  // Counters of every length of digits.
  for (const auto& [counter, name] : std::vector<std::pair<int, std::string>>{
           {9, "S10"}, {98, "S99"}, {99, "S100"}, {999, "S1000"}, {12344, "S12345"}, {2147483646, "S2147483647"}}) {
    ctx.walk.name_counters[kLetterS] = counter;
    EXPECT_EQ(generated_name(ctx.walk.name_counters, kLetterS), name);
  }
  // The walk's names from the last one's text agree with those made from the counter,
  // across every carry into a new digit, for letters taken in turn, and after a counter
  // moved on elsewhere or was set back.
  NameCounters counters{};
  NameCounters reference{};
  GeneratedNames names;
  std::mt19937 random(3);
  for (int step = 0; step < 30000; ++step) {
    const int letter = step % 7 == 0 ? kLetterQ : step % 3 == 0 ? kLetterX : kLetterR;
    const auto at = static_cast<std::size_t>(letter);
    if (random() % 1000 == 0) counters[at] = reference[at] = static_cast<int>(random() % 200000);
    std::string made = "-";
    names.append_next(made, counters, letter);
    ASSERT_EQ(made, "-" + generated_name(reference, letter)) << step;
    ASSERT_EQ(counters[at], reference[at]);
  }
  counters[kLetterS] = 999999998;
  for (const char* name : {"S999999999", "S1000000000", "S1000000001"}) {
    std::string made;
    names.append_next(made, counters, kLetterS);
    EXPECT_EQ(made, name);
  }
  EXPECT_EQ(prefix_letter('V', "VIN"), "VIN");
  EXPECT_EQ(prefix_letter('V', "IN"), "VIN");
  EXPECT_EQ(prefix_letter('V', ""), "V");
}

}  // namespace
}  // namespace qlx::exporter

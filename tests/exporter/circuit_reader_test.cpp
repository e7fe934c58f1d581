#include "exporter/data/circuit_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter_fixture.h"
#include "formats/library.h"
#include "platform/files.h"
#include "tools/text_forms.h"

namespace qlx::exporter {
namespace {

// The reader as the run uses it: its messages shown on the run's console, the noise
// request taken; 0 when the circuit was read, else -1.
int read_circuit_text(RunContext& ctx, std::string text, std::string_view name, int cell, int slot) {
  const CircuitRead read = exporter::read_circuit_text(ctx.kinds, ctx.library, ctx.circuit, std::move(text), name,
                                                       {cell, slot, ctx.main_circuit});
  ctx.console.undefined_components(read.undefined_components);
  if (read.noise_request) ctx.noise_request = true;
  return read.ok() ? 0 : -1;
}

CircuitRead read_file_of(RunContext& ctx, std::string_view name, int cell, int slot) {
  const CircuitRead read =
      read_circuit_file(ctx.kinds, ctx.library, ctx.circuit, ctx.circuit_path, name, {cell, slot, ctx.main_circuit});
  ctx.console.undefined_components(read.undefined_components);
  return read;
}

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// An installation with the library STD in DATA/ and a few kinds.
struct ReaderFixture : ::testing::Test {
  TempDir dir;
  RunContext ctx;
  std::vector<std::string> messages;

  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "DATA");
    build("DATA/STD.ALS", "qlxtool ALS\nalias DIO 0 D1N914\n");
    build("DATA/STD.RLC", "qlxtool RLC\nentry 0 \"RL\" \"4.7K\"\n");
    ctx.settings.data_directory = (dir.path() / "DATA").string() + "/";
    ctx.library.data_directory = ctx.settings.data_directory;
    ctx.circuit_path = ctx.settings.data_directory;
    set_kinds(ctx, {{"BATTERY", 1, "12"}, {"RESISTOR", 2, "12"}, {"SHORT6", 14, "12"},
                    {"GROUND", 18, "1"}, {"TIE", 23, "1"}, {"JUMPER", 20, "12"}, {"NMOS", 9, "1234"}});
    ctx.console.err = [this](std::string_view t) { messages.emplace_back(t); };
    ctx.console.wait_key = [this] { messages.emplace_back("<key>"); };
  }
  void build(const std::string& name, const std::string& text) {
    auto built = tools::build_text_form(text);
    ASSERT_TRUE(built.ok) << built.error;
    write_file(dir.path() / name, std::string(built.bytes.begin(), built.bytes.end()));
  }
};

const std::vector<std::string> kHead = {"1", "Quoralinx III", "Vextorine Devices", "STD"};

std::vector<std::string> full_circuit() {
  std::vector<std::string> l = kHead;
  std::vector<std::string> body = {
      " 5 ",
      "BATTERY", "54,30,1,1,3,7,5V",
      "SHORT6", "10,10,0,1,3,3,",
      "NMOS", "20,20,2,3,1,2,0,9,MN1",
      "GROUND", "5,5,0,0,0,",
      "RESISTOR", "60,30,0,1,7,0,RL",
      " 0 ", " 2 ", " 60 , 30 , 7 ,OUT", " 10 , 12 ,-1 ,PIN1",
      " 2 ", "0", "10U/10N", "0.001",
      " 1 ", "1MEG/10", "xM",
      " 0 ", "5/0",
      "T", "AM", "D",
      " 1 ", " 2 ", "V", "2", "0/5", "I", "1,2", "",
      " 1 ", " 5 ", "-3 ",
      " 99 ", "never read",
  };
  l.insert(l.end(), body.begin(), body.end());
  return l;
}

TEST_F(ReaderFixture, FullMainCircuit) {
  ASSERT_EQ(read_circuit_text(ctx, join(full_circuit()), "AMP", 0, 0), 0);
  CircuitModel& m = ctx.circuit;
  EXPECT_EQ(m.library_name, "STD");
  ASSERT_EQ(m.count(0), 3);  // the wire and the ground are not stored
  EXPECT_EQ(m.component(1).kind, 1);
  EXPECT_EQ(m.component(1).pin_nodes[0], 3);
  EXPECT_EQ(m.component(1).pin_nodes[1], 7);
  EXPECT_EQ(m.component(1).attribute_text, "5V");
  EXPECT_EQ(m.component(2).kind, 7);
  EXPECT_EQ((std::array<std::int16_t, 4>{m.component(2).pin_nodes[0], m.component(2).pin_nodes[1],
                                         m.component(2).pin_nodes[2], m.component(2).pin_nodes[3]}),
            (std::array<std::int16_t, 4>{1, 2, 0, 9}));
  EXPECT_EQ(m.component(2).attribute_text, "MN1");
  // The library tables came with the circuit.
  EXPECT_EQ(ctx.library.library_name, "STD");
  EXPECT_EQ(formats::rlc_name(ctx.library.rlc, 0), "RL");
}

TEST_F(ReaderFixture, MainOnlyItemsAndNoiseRequest) {
  ASSERT_EQ(read_circuit_text(ctx, join(full_circuit()), "AMP", 0, 0), 0);
  CircuitModel& m = ctx.circuit;
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(m.count(0), 3);
  EXPECT_EQ(m.component(3).attribute_text, "RL");
  ASSERT_EQ(m.labels(0).count(), 2);
  EXPECT_EQ(m.labels(0).entries[0].node, 7);
  EXPECT_EQ(m.labels(0).entries[0].text, "OUT");
  EXPECT_EQ(m.labels(0).entries[1].node, -1);
  EXPECT_EQ(m.labels(0).entries[1].text, "PIN1");
  EXPECT_EQ(m.transient_block[1], "10U/10N");
  EXPECT_EQ(m.transient_block[2], "0.001");
  EXPECT_EQ(m.ac_block[0], "1MEG/10");
  EXPECT_EQ(m.ac_block[1], "xM");
  EXPECT_EQ(m.dc_block[0], "5/0");
  EXPECT_EQ(m.transient_options, "T");
  EXPECT_EQ(m.ac_options, "AM");
  EXPECT_EQ(m.dc_options, "D");
  EXPECT_TRUE(ctx.noise_request);
  // Curve lines are whole lines: commas stay.
  EXPECT_EQ(m.curve_table[0][0], "V");
  EXPECT_EQ(m.curve_table[0][2], "0/5");
  EXPECT_EQ(m.curve_table[1][1], "1,2");
  EXPECT_EQ(m.curve_masks[0], 5);
  EXPECT_EQ(m.curve_masks[1], -3);
  EXPECT_TRUE(m.left_out.empty());
}

TEST_F(ReaderFixture, SubcircuitLeavesMainItemsAlone) {
  ASSERT_EQ(read_circuit_text(ctx, join(full_circuit()), "AMP", 0, 0), 0);
  ctx.main_circuit = false;
  std::vector<std::string> sub = kHead;
  sub.insert(sub.end(), {" 1 ", "RESISTOR", "1,1,0,1,4,5,1K", " 0 ", " 1 ", " 1 , 1 , 4 ,PIN1", " 0 ", "changed"});
  ASSERT_EQ(read_circuit_text(ctx, join(sub), "SUB", 2, 3), 0);
  EXPECT_EQ(ctx.circuit.count(2), 1);
  EXPECT_EQ(ctx.circuit.count(0), 3) << "the main circuit's count of cell 0 stays";
  EXPECT_EQ(ctx.circuit.labels(3).entries[0].text, "PIN1");
  EXPECT_EQ(ctx.circuit.labels(0).count(), 2);
  EXPECT_EQ(ctx.circuit.transient_block[1], "10U/10N");
  EXPECT_EQ(ctx.circuit.ac_options, "AM");
}

TEST_F(ReaderFixture, ShortAndTruncatedFiles) {
  struct Case {
    const char* name;
    int keep;  // lines of the full circuit kept
    int count;
    int labels;
  };
  const Case cases[] = {
      {"library name only", 4, 0, 0},
      {"count only", 5, 0, 0},
      {"inside a component record", 6, 1, 0},  // kind name read, the rest empty
      {"after the first record", 7, 1, 0},
      {"before the labels", 16, 3, 0},
      {"labels counted, one missing", 19, 3, 2},
      {"inside the blocks", 22, 3, 2},
      {"inside the curve table", 34, 3, 2},
  };
  for (const Case& c : cases) {
    RunContext fresh;
    fresh.settings = ctx.settings;
    fresh.library.data_directory = ctx.library.data_directory;
    fresh.circuit_path = ctx.circuit_path;
    fresh.kinds = ctx.kinds;
    fresh.console.err = [](std::string_view) {};
    fresh.console.wait_key = [] {};
    auto lines = full_circuit();
    lines.resize(static_cast<std::size_t>(c.keep));
    ASSERT_EQ(read_circuit_text(fresh, join(lines), "AMP", 0, 0), 0) << c.name;
    EXPECT_EQ(fresh.circuit.count(0), c.count) << c.name;
    EXPECT_EQ(fresh.circuit.labels(0).count(), c.labels) << c.name;
  }
  // A record cut after its kind name is stored with empty fields.
  RunContext cut;
  cut.settings = ctx.settings;
  cut.library.data_directory = ctx.library.data_directory;
  cut.kinds = ctx.kinds;
  auto lines = full_circuit();
  lines.resize(6);
  ASSERT_EQ(read_circuit_text(cut, join(lines), "AMP", 0, 0), 0);
  EXPECT_EQ(cut.circuit.count(0), 1);
  EXPECT_EQ(cut.circuit.component(1).attribute_text, "");
  EXPECT_EQ(cut.circuit.component(1).pin_nodes[0], 0);
}

TEST_F(ReaderFixture, CommasInsideAttributeAndLabelTextsAreKept) {
  std::vector<std::string> l = kHead;
  l.insert(l.end(), {" 2 ", "RESISTOR", "0,0,0,1,1,2,10K, 1%,", "RESISTOR", "0,0,0,1,3,4,2K", " 0 ", " 1 ",
                     " 0 , 0 , 3 ,OUT, gain", " 0 "});
  ASSERT_EQ(read_circuit_text(ctx, join(l), "AMP", 0, 0), 0);
  // Each text is the rest of its line: the comma neither ends it nor starts a record.
  ASSERT_EQ(ctx.circuit.count(0), 2);
  EXPECT_EQ(ctx.circuit.component(1).attribute_text, "10K, 1%,");
  EXPECT_EQ(ctx.circuit.component(2).attribute_text, "2K");
  EXPECT_EQ(ctx.circuit.component(2).pin_nodes[0], 3);
  ASSERT_EQ(ctx.circuit.labels(0).count(), 1);
  EXPECT_EQ(ctx.circuit.labels(0).entries[0].node, 3);
  EXPECT_EQ(ctx.circuit.labels(0).entries[0].text, "OUT, gain");
  EXPECT_TRUE(messages.empty());
}

TEST_F(ReaderFixture, OnlyWiresTiesAndGroundsGiveNoComponents) {
  std::vector<std::string> l = kHead;
  l.insert(l.end(), {" 4 ", "SHORT6", "0,0,0,1,1,2,", "TIE", "0,0,0,0,1,", "JUMPER", "0,0,0,1,1,2,",
                     "GROUND", "0,0,0,0,0,", " 0 ", " 0 "});
  ASSERT_EQ(read_circuit_text(ctx, join(l), "AMP", 0, 0), 0);
  EXPECT_EQ(ctx.circuit.count(0), 0);
}

TEST_F(ReaderFixture, NoPinsAndUndefinedFirstRecord) {
  set_kinds(ctx, {{"TEXTLABEL", 16, ""}, {"RESISTOR", 2, "12"}});
  std::vector<std::string> l = kHead;
  l.insert(l.end(), {" 3 ", "NOSUCH", "0,0,0,1,1,2,X", "TEXTLABEL", "0,0,0,-1,hello", "RESISTOR", "0,0,0,1,4,5,2K",
                     " 0 ", " 0 "});
  ASSERT_EQ(read_circuit_text(ctx, join(l), "SUBX", 0, 0), 0);
  EXPECT_EQ(messages.front(), "* Component NOSUCH undefined in SUBX.CIR [Enter] to continue.");
  ASSERT_EQ(ctx.circuit.count(0), 2);
  EXPECT_EQ(ctx.circuit.component(1).kind, 1);
  EXPECT_EQ(ctx.circuit.component(1).attribute_text, "hello");
  EXPECT_EQ(ctx.circuit.component(2).attribute_text, "2K");
  EXPECT_EQ(ctx.circuit.component(2).pin_nodes[0], 4);
}

TEST_F(ReaderFixture, ExcessIsLeftOutWithAComment) {
  std::vector<std::string> l = kHead;
  l.push_back(" 502 ");
  for (int i = 0; i < 502; ++i) {
    l.push_back("RESISTOR");
    l.push_back("0,0,0,1,1,2,R" + std::to_string(i));
  }
  l.push_back(" 0 ");
  l.push_back(" 52 ");
  for (int i = 0; i < 52; ++i) l.push_back(" 0 , 0 , 1 ,L" + std::to_string(i));
  l.push_back(" 16 ");
  for (int i = 0; i <= 16; ++i) l.push_back("T" + std::to_string(i));
  ASSERT_EQ(read_circuit_text(ctx, join(l), "BIG", 0, 0), 0);
  EXPECT_EQ(ctx.circuit.count(0), 500);
  EXPECT_EQ(ctx.circuit.component(500).attribute_text, "R499");
  EXPECT_EQ(ctx.circuit.labels(0).count(), 50);
  EXPECT_EQ(ctx.circuit.transient_block[15], "T15");
  EXPECT_EQ(ctx.circuit.left_out,
            (std::vector<std::string>{"* 2 components of BIG.CIR left out: a circuit holds at most 500.",
                                      "* 2 node labels of BIG.CIR left out: a circuit holds at most 50.",
                                      "* 1 transient block entries of BIG.CIR left out: a block holds at most 16."}));
}

// Counts and nodes out of range, at and past the table limits. Numbers are 16-bit:
// 65537 reads as 1, 32768 as -32768, 70000 as 4464. A count that runs past the end
// of the file stores empty entries inside the tables and claims nothing beyond them.
TEST_F(ReaderFixture, CountsAndNodesAtAndPastTheLimits) {
  struct Case {
    const char* name;
    std::vector<std::string> body;  // after the library name
    int count;
    int labels;
    std::vector<std::int16_t> nodes;  // pin rows 0..7 of component 1 when count > 0
    std::string text;                 // attribute text of component 1
    std::vector<std::string> left_out;
  };
  const std::vector<std::int16_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  // n resistor records (some hidden among wires, which are not stored) and m labels.
  auto full = [](int n, int wires, int m) {
    const int records = n + wires;
    std::vector<std::string> l = {fmt::format(" {} ", records)};
    for (int i = 0; i < records; ++i) {
      l.push_back(i % 7 == 3 && wires-- > 0 ? "SHORT6" : "RESISTOR");
      l.push_back(fmt::format("0,0,0,1,{},0,R{}", i + 1, i));
    }
    l.insert(l.end(), {" 0 ", fmt::format(" {} ", m)});
    for (int k = 0; k < m; ++k) l.push_back(fmt::format(" 0 , 0 , {} ,L{}", k, k));
    return l;
  };
  // 500 resistors, then a record of nine pins that the table has no room for.
  auto nine_pins_past_the_table = [&full] {
    std::vector<std::string> l = full(500, 0, 0);
    l[0] = " 501 ";
    l.insert(l.end() - 2, {"NMOS", "0,0,0,8,1,2,3,4,5,6,7,8,9,X"});
    return l;
  };
  const Case cases[] = {
      {"500 components and 50 labels", full(500, 0, 50), 500, 50, {1, 0, 0, 0, 0, 0, 0, 0}, "R0", {}},
      {"500 stored among 540 records", full(500, 40, 50), 500, 50, {1, 0, 0, 0, 0, 0, 0, 0}, "R0", {}},
      {"501 components and 51 labels", full(501, 0, 51), 500, 50, {1, 0, 0, 0, 0, 0, 0, 0}, "R0",
       {"* 1 components of AMP.CIR left out: a circuit holds at most 500.",
        "* 1 node labels of AMP.CIR left out: a circuit holds at most 50."}},
      {"eight pins", {" 1 ", "NMOS", "0,0,0,7,1,2,3,4,5,6,7,8,X", " 0 ", " 0 "}, 1, 0, eight, "X", {}},
      {"nine pins", {" 1 ", "NMOS", "0,0,0,8,1,2,3,4,5,6,7,8,9,X", " 0 ", " 0 "}, 1, 0, eight, "X",
       {"* Pins beyond 8 of 1 components of AMP.CIR left out."}},
      {"nine pins of a record not stored",
       {" 2 ", "SHORT6", "0,0,0,8,1,2,3,4,5,6,7,8,9,W", "NMOS", "0,0,0,8,1,2,3,4,5,6,7,8,9,X", " 0 ", " 0 "}, 1, 0,
       eight, "X", {"* Pins beyond 8 of 1 components of AMP.CIR left out."}},
      {"nine pins of a record left out", nine_pins_past_the_table(), 500, 0, {1, 0, 0, 0, 0, 0, 0, 0}, "R0",
       {"* 1 components of AMP.CIR left out: a circuit holds at most 500."}},
      {"pin count 32767 in a short file", {" 1 ", "NMOS", "0,0,0,32767,1,2"}, 1, 0, {1, 2, 0, 0, 0, 0, 0, 0}, "",
       {"* Pins beyond 8 of 1 components of AMP.CIR left out."}},
      {"negative pin count", {" 1 ", "NMOS", "0,0,0,-2,X", " 0 ", " 0 "}, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}, "X", {}},
      {"nodes wrap to 16 bits",
       {" 1 ", "NMOS", "0,0,0,3,70000,-32769,65536,99999,X", " 0 ", " 0 "}, 1, 0,
       {4464, 32767, 0, -31073, 0, 0, 0, 0}, "X", {}},
      {"component count 65537 reads 1", {" 65537 ", "RESISTOR", "0,0,0,1,1,2,R", " 0 ", " 0 "}, 1, 0,
       {1, 2, 0, 0, 0, 0, 0, 0}, "R", {}},
      {"component count 32768 reads negative", {" 32768 ", "RESISTOR", "0,0,0,1,1,2,R", " 0 ", " 0 "}, 0, 0, {}, "",
       {}},
      {"negative component count", {" -3 ", " 0 ", " 1 ", " 0 , 0 , 4 ,OUT"}, 0, 1, {}, "", {}},
      {"component count 32767 in a short file", {" 32767 ", "RESISTOR", "0,0,0,1,1,2,R"}, 1, 0,
       {1, 2, 0, 0, 0, 0, 0, 0}, "R", {}},
      {"negative label count", {" 0 ", " 0 ", " -1 ", " 0 , 0 , 4 ,OUT"}, 0, 0, {}, "", {}},
      {"label count 32767 in a short file", {" 0 ", " 0 ", " 32767 ", " 0 , 0 , 4 ,A", " 0 , 0 , 5 ,B"}, 0, 50, {},
       "", {}},
      {"label count 65586 reads 50",
       {" 0 ", " 0 ", " 65586 ", " 0 , 0 , 4 ,A", " 0 , 0 , 5 ,B"}, 0, 50, {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunContext fresh;
    fresh.settings = ctx.settings;
    fresh.library.data_directory = ctx.library.data_directory;
    fresh.kinds = ctx.kinds;
    std::vector<std::string> l = kHead;
    l.insert(l.end(), c.body.begin(), c.body.end());
    ASSERT_EQ(read_circuit_text(fresh, join(l), "AMP", 0, 0), 0);
    ASSERT_EQ(fresh.circuit.count(0), c.count);
    EXPECT_EQ(fresh.circuit.labels(0).count(), c.labels);
    if (c.count > 0) {
      const Component& first = fresh.circuit.component(1);
      EXPECT_EQ(std::vector<std::int16_t>(first.pin_nodes.begin(), first.pin_nodes.end()), c.nodes);
      EXPECT_EQ(first.attribute_text, c.text);
    }
    EXPECT_EQ(fresh.circuit.left_out, c.left_out);
  }
}

// The analysis items of a main circuit: block entries 0..15, curve rows 0..3 with
// entries 0..9, masks 0..3. What a file holds beyond them is named in one comment per
// table; counts that run past the end of the file claim nothing.
TEST_F(ReaderFixture, AnalysisItemsAtAndPastTheLimits) {
  auto lines_of = [](int n, const std::string& prefix) {
    std::vector<std::string> l;
    for (int e = 0; e <= n; ++e) l.push_back(prefix + std::to_string(e));
    return l;
  };
  struct Case {
    const char* name;
    std::vector<std::string> items;  // from the transient block count on
    std::string last_ac;             // AC block entry 15
    std::string last_curve;          // curve table entry (3, 9)
    std::int16_t last_mask;          // curve mask 3
    std::vector<std::string> left_out;
  };
  // Blocks of t, a and d entries, r x k curve lines and m masks; `written` replaces the
  // count lines of r, k and m (to show 16-bit wrapping) when it is given.
  auto items = [&](int t, int a, int d, int r, int k, int m, bool curves_present,
                   std::vector<std::string> written = {}) {
    if (written.empty()) written = {std::to_string(r), std::to_string(k), std::to_string(m)};
    std::vector<std::string> l = {fmt::format(" {} ", t)};
    auto add = [&l](const std::vector<std::string>& more) { l.insert(l.end(), more.begin(), more.end()); };
    add(lines_of(t, "T"));
    l.push_back(fmt::format(" {} ", a));
    add(lines_of(a, "A"));
    l.push_back(fmt::format(" {} ", d));
    add(lines_of(d, "D"));
    add({"T", "A", "D", " " + written[0] + " ", " " + written[1] + " "});
    if (!curves_present) return l;
    for (int row = 0; row <= r; ++row) add(lines_of(k, "C" + std::to_string(row) + "/"));
    l.push_back(" " + written[2] + " ");
    for (int e = 0; e <= m; ++e) l.push_back(fmt::format(" {} ", e + 1));
    return l;
  };
  const Case cases[] = {
      {"every table full", items(15, 15, 15, 3, 9, 3, true), "A15", "C3/9", 4, {}},
      {"one past each table", items(16, 17, 16, 4, 10, 4, true), "A15", "C3/9", 4,
       {"* 1 transient block entries of AMP.CIR left out: a block holds at most 16.",
        "* 2 AC block entries of AMP.CIR left out: a block holds at most 16.",
        "* 1 DC block entries of AMP.CIR left out: a block holds at most 16.",
        "* 16 curve table entries of AMP.CIR left out: the table holds 4 x 10."}},
      {"curve counts of 32767 in a short file", items(1, 1, 1, 32767, 32767, 0, false), "", "", 0, {}},
      {"curve counts wrap to 16 bits", items(1, 1, 1, 3, 9, 3, true, {"65539", "65545", "65539"}), "", "C3/9", 4, {}},
      {"negative counts", items(-1, -2, -32768, -1, -1, -1, true), "", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunContext fresh;
    fresh.settings = ctx.settings;
    fresh.library.data_directory = ctx.library.data_directory;
    fresh.kinds = ctx.kinds;
    std::vector<std::string> l = kHead;
    l.insert(l.end(), {" 0 ", " 0 ", " 0 "});
    l.insert(l.end(), c.items.begin(), c.items.end());
    ASSERT_EQ(read_circuit_text(fresh, join(l), "AMP", 0, 0), 0);
    EXPECT_EQ(fresh.circuit.ac_block[15], c.last_ac);
    EXPECT_EQ(fresh.circuit.curve_table[3][9], c.last_curve);
    EXPECT_EQ(fresh.circuit.curve_masks[3], c.last_mask);
    EXPECT_EQ(fresh.circuit.left_out, c.left_out);
  }
}

// Texts are taken byte for byte up to a comma or a line end: quotes, tabs, other
// control bytes and bytes above 127 stay as they are; a Ctrl-Z ends the file.
TEST_F(ReaderFixture, TextsKeepEveryByteButLineEnds) {
  const std::string odd_value = "\"1K\"\t\x01\x7f\xe9\xff";
  const std::string odd_label = " 'OUT' \x1b[2J\xc3\xa9";
  std::string text = "1\r\nQuoralinx III\r\nVextorine Devices\r\nSTD\r\n 2 \r\nRESISTOR\r\n0,0,0,1,1,2," + odd_value +
                     "\r\nRESISTOR\r\n0,0,0,1,3,4,\"A,B\"\r\n 0 \r\n 1 \r\n 0 , 0 , 1 ," + odd_label +
                     "\r\n 0 \r\n\x1a 0 \r\nNEVER\r\n";
  write_file(dir.path() / "DATA" / "ODD.CIR", text);
  ASSERT_TRUE(read_file_of(ctx, "ODD", 0, 0).ok());
  CircuitModel& m = ctx.circuit;
  ASSERT_EQ(m.count(0), 2);
  EXPECT_EQ(m.component(1).attribute_text, odd_value);
  EXPECT_EQ(m.component(2).attribute_text, "\"A,B\"");
  ASSERT_EQ(m.labels(0).count(), 1);
  EXPECT_EQ(m.labels(0).entries[0].text, odd_label);
  // The Ctrl-Z ended the file before the transient block's entry 0.
  EXPECT_EQ(m.transient_block[0], "");
  ASSERT_EQ(messages.size(), 0u);
}

// A circuit read after another replaces each component's and label's text whole,
// whether it is shorter, as long or longer than the text the row held before: texts
// of every length up to 40 characters, then the same rows with the lengths reversed.
TEST_F(ReaderFixture, TextsReplaceThoseOfTheCircuitReadBefore) {
  constexpr int kRows = 41;
  const auto circuit = [](bool reversed) {
    std::vector<std::string> texts;
    for (int k = 0; k < kRows; ++k) {
      const int length = reversed ? kRows - 1 - k : k;
      std::string t;
      for (int i = 0; i < length; ++i) t += static_cast<char>((reversed ? 'a' : 'A') + (i + k) % 26);
      texts.push_back(t);
    }
    std::string text = "1\nQ\nV\nSTD\n " + std::to_string(kRows) + " \n";
    for (const std::string& t : texts) text += "RESISTOR\n0,0,0,1,1,2," + t + "\n";
    text += " 0 \n 3 \n";
    for (int k = 0; k < 3; ++k) text += " 0 , 0 , 1 ," + texts[static_cast<std::size_t>(k * 20)] + "\n";
    return std::pair(text, texts);
  };
  for (const bool reversed : {false, true}) {
    const auto [text, texts] = circuit(reversed);
    ASSERT_EQ(read_circuit_text(ctx, text, "TEXTS", 0, 0), 0);
    ASSERT_EQ(ctx.circuit.count(0), kRows);
    for (int k = 0; k < kRows; ++k)
      EXPECT_EQ(ctx.circuit.component(k + 1).attribute_text, texts[static_cast<std::size_t>(k)]) << k;
    ASSERT_EQ(ctx.circuit.labels(0).count(), 3);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(ctx.circuit.labels(0).entries[static_cast<std::size_t>(k)].text, texts[static_cast<std::size_t>(k * 20)]);
  }
}

TEST_F(ReaderFixture, MissingFiles) {
  ctx.main_circuit = true;
  CircuitRead read = read_file_of(ctx, "NONE", 0, 0);
  EXPECT_EQ(read.outcome, CircuitRead::Outcome::kFileFailed);
  EXPECT_EQ(read.failed_file, ctx.circuit_path + "NONE.CIR");
  // A name that leads out of the circuit's directory is a file that cannot be opened.
  EXPECT_EQ(read_file_of(ctx, "../DATA/NONE", 0, 0).outcome, CircuitRead::Outcome::kFileFailed);

  // Missing alias index, then missing RLC table (each a run of its own: a library
  // file that failed fails again for the rest of a run).
  std::vector<std::string> l = {"1", "Q", "V", "OTHER", " 0 "};
  write_file(dir.path() / "DATA" / "LIB.CIR", join(l));
  read = read_file_of(ctx, "LIB", 0, 0);
  EXPECT_EQ(read.outcome, CircuitRead::Outcome::kLibraryFailed);
  EXPECT_EQ(read.failed_file, ctx.settings.data_directory + "OTHER.ALS");
  build("DATA/OTHER.ALS", "qlxtool ALS\n");
  ctx.library = fresh_library(ctx.library.data_directory);
  EXPECT_EQ(read_file_of(ctx, "LIB", 0, 0).failed_file, ctx.settings.data_directory + "OTHER.RLC");
  build("DATA/OTHER.RLC", "qlxtool RLC\n");
  ctx.library = fresh_library(ctx.library.data_directory);
  EXPECT_TRUE(read_file_of(ctx, "LIB", 0, 0).ok());

  // A library name that leads out of the data directory is a file that cannot be opened.
  l[3] = "../STD";
  write_file(dir.path() / "DATA" / "UP.CIR", join(l));
  EXPECT_EQ(read_file_of(ctx, "UP", 0, 0).failed_file, ctx.settings.data_directory + "../STD.ALS");
}

// Kind names are found exactly, whatever their length: names that share their first
// 8 or 16 characters, or differ only in length, are told apart, and a kind name at
// the very end of the file is found too. The same kind twice is one of the same name
// (the first defined).
TEST_F(ReaderFixture, KindNamesOfEveryLengthAreFoundExactly) {
  set_kinds(ctx, {{"R", 2, "12"}, {"RESISTO", 2, "12"}, {"RESISTOR", 2, "12"}, {"RESISTOR", 1, "12"},
                  {"RESISTOR16CHARSX", 2, "12"}, {"RESISTOR17CHARSXY", 2, "12"}, {"RESISTOR9", 2, "12"},
                  {"RESISTOR15CHARX", 2, "12"}});
  const std::vector<std::string> names = {"RESISTOR", "R",   "RESISTOZ", "RESISTOR16CHARSX", "RESISTOR16CHARSY",
                                          "RESISTO",  "RES", "RESISTOR9", "RESISTOR17CHARSXY", "RESISTOR17CHARSXZ",
                                          "RESISTOR15CHARX", "RESISTOR15CHARY", "RESISTOS", "RESISTP"};
  const std::vector<int> kinds = {3, 1, 0, 5, 0, 2, 0, 7, 6, 0, 8, 0, 0, 0};
  std::vector<std::string> l = kHead;
  l.push_back(fmt::format(" {} ", 2 * names.size() + 1));
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) l.insert(l.end(), {name, "0,0,0,1,1,2,T"});
  }
  // The last record's kind name is followed by no more than its fields.
  l.insert(l.end(), {"R", "0,0,0,1,1,2,"});
  ASSERT_EQ(read_circuit_text(ctx, join(l), "KINDS", 0, 0), 0);
  std::vector<int> stored;
  for (int i = 1; i <= ctx.circuit.count(0); ++i) stored.push_back(ctx.circuit.component(i).kind);
  std::vector<int> expected;
  std::vector<std::string> undefined;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (kinds[k] != 0) expected.push_back(kinds[k]);
      if (kinds[k] == 0) undefined.push_back("* Component " + names[k] + " undefined in KINDS.CIR [Enter] to continue.");
    }
  }
  expected.push_back(1);
  EXPECT_EQ(stored, expected);
  std::vector<std::string> shown;
  for (const std::string& m : messages)
    if (m != "<key>") shown.push_back(m);
  EXPECT_EQ(shown, undefined);
}

// The records a parse stores and those it notes as undefined are found once and used by
// every read of it: undefined kind names among and past a full table are each noted, in
// file order, and the stored records are the first 500 of the exported kinds, on the
// first read of the file and on a read of the kept parse alike.
TEST_F(ReaderFixture, StoredAndUndefinedRecordsOfAParseReadAgain) {
  std::vector<std::string> l = kHead;
  l.push_back(" 506 ");
  l.insert(l.end(), {"NOSUCH", "0,0,0,1,1,2,X"});
  for (int i = 0; i < 501; ++i) {
    if (i == 250) l.insert(l.end(), {"SHORT6", "0,0,0,1,1,2,W"});
    if (i == 300) l.insert(l.end(), {"ALSO", "0,0,0,1,1,2,Y"});
    l.insert(l.end(), {"RESISTOR", "0,0,0,1,1,2,R" + std::to_string(i)});
  }
  l.insert(l.end(), {"LAST", "0,0,0,1,1,2,Z", "", "0,0,0,1,1,2,E", " 0 ", " 0 "});
  write_file(dir.path() / "DATA" / "MANY.CIR", join(l));
  for (int round = 0; round < 2; ++round) {
    messages.clear();
    ctx.circuit.left_out.clear();
    ASSERT_TRUE(read_file_of(ctx, "MANY", 0, 0).ok());
    std::vector<std::string> shown;
    for (const std::string& m : messages)
      if (m != "<key>") shown.push_back(m);
    EXPECT_EQ(shown, (std::vector<std::string>{"* Component NOSUCH undefined in MANY.CIR [Enter] to continue.",
                                               "* Component ALSO undefined in MANY.CIR [Enter] to continue.",
                                               "* Component LAST undefined in MANY.CIR [Enter] to continue."}))
        << round;
    ASSERT_EQ(ctx.circuit.count(0), 500) << round;
    EXPECT_EQ(ctx.circuit.component(1).attribute_text, "R0") << round;
    EXPECT_EQ(ctx.circuit.component(251).attribute_text, "R250") << round;
    EXPECT_EQ(ctx.circuit.component(500).attribute_text, "R499") << round;
    EXPECT_EQ(ctx.circuit.left_out,
              (std::vector<std::string>{"* 1 components of MANY.CIR left out: a circuit holds at most 500."}))
        << round;
  }
}

// A read for the labels only (a placed circuit's instance line) has every effect of
// a full read but the stored components: the same outcome, messages, cell count,
// labels and left-out notes, for a file read again, one missing, one whose library
// fails and one with undefined kinds and more components than the table holds.
TEST_F(ReaderFixture, LabelsOnlyReadHasTheEffectsOfAFullReadButTheComponents) {
  std::vector<std::string> big = kHead;
  big.push_back(" 503 ");
  big.insert(big.end(), {"NOSUCH", "0,0,0,1,1,2,X"});
  for (int i = 0; i < 502; ++i) big.insert(big.end(), {"RESISTOR", "0,0,0,8,1,2,3,4,5,6,7,8,9,R" + std::to_string(i)});
  big.insert(big.end(), {" 0 ", " 2 ", " 0 , 0 , 4 ,PIN1", " 0 , 0 , 5 ,OUT"});
  write_file(dir.path() / "DATA" / "BIG.CIR", join(big));
  write_file(dir.path() / "DATA" / "LIB.CIR", join({"1", "Q", "V", "OTHER", " 0 "}));
  for (const char* name : {"BIG", "NONE", "LIB", "BIG"}) {
    messages.clear();
    ctx.circuit.left_out.clear();
    const CircuitRead full = read_file_of(ctx, name, 3, 4);
    const std::vector<std::string> full_messages = messages;
    const std::vector<std::string> full_left_out = ctx.circuit.left_out;
    const int full_count = ctx.circuit.count(3);
    const NodeLabelList full_labels = ctx.circuit.labels(4);

    // The components a walk read last stay as they were.
    ctx.circuit.component(1).attribute_text = "KEPT";
    ctx.circuit.count(3) = -1;
    ctx.circuit.labels(4).entries.clear();
    messages.clear();
    ctx.circuit.left_out.clear();
    const CircuitRead labels_only = read_circuit_file(ctx.kinds, ctx.library, ctx.circuit, ctx.circuit_path, name,
                                                      {3, 4, false, true});
    ctx.console.undefined_components(labels_only.undefined_components);
    EXPECT_EQ(labels_only.outcome, full.outcome) << name;
    EXPECT_EQ(labels_only.failed_file, full.failed_file) << name;
    EXPECT_EQ(messages, full_messages) << name;
    EXPECT_EQ(ctx.circuit.left_out, full_left_out) << name;
    if (!full.ok()) continue;
    EXPECT_EQ(ctx.circuit.count(3), full_count) << name;
    ASSERT_EQ(ctx.circuit.labels(4).count(), full_labels.count()) << name;
    for (int k = 0; k < full_labels.count(); ++k)
      EXPECT_EQ(ctx.circuit.labels(4).entries[static_cast<std::size_t>(k)].text,
                full_labels.entries[static_cast<std::size_t>(k)].text);
    EXPECT_EQ(ctx.circuit.component(1).attribute_text, "KEPT") << name;
  }
  EXPECT_EQ(ctx.circuit.count(3), 500);
  EXPECT_EQ(ctx.circuit.left_out,
            (std::vector<std::string>{"* 2 components of BIG.CIR left out: a circuit holds at most 500.",
                                      "* Pins beyond 8 of 500 components of BIG.CIR left out."}));
}

// A circuit file nuvotrex wrote reads in veldrix: wires, grounds and ties are not
// stored; the other components keep their order, nets and texts.
TEST(ConvertedCircuit, ReadsInVeldrixWithItsComponentsLabelsAndSettings) {
  TempDir dir;
  const std::string source = QLX_SOURCE_DIR;
  tools::TextFormResult defs_image = tools::build_text_form(read_file(source + "/examples/install/COMPEDIT.txt"));
  ASSERT_TRUE(defs_image.ok);
  std::vector<std::uint8_t> payload(defs_image.bytes.begin() + 7, defs_image.bytes.end());
  formats::DefinitionsDecode defs = formats::decode_definitions(payload);
  ASSERT_EQ(defs.status, formats::DefinitionsStatus::kOk);
  tools::TextFormResult als = tools::build_text_form(read_file(source + "/tests/golden/nuvotrex/mixed/STD.ALS.txt"));
  ASSERT_TRUE(als.ok);
  write_file(dir.path() / "STD.ALS", std::string(als.bytes.begin(), als.bytes.end()));
  ASSERT_TRUE(formats::write_rlc_table((dir.path() / "STD.RLC").string(), formats::RlcTable{}));

  RunContext ctx;
  ctx.kinds.definitions = defs.definitions;
  ctx.kinds.mark_exported();
  ctx.library.data_directory = dir.path().string() + "/";
  ctx.circuit_path = ctx.library.data_directory;
  ctx.main_circuit = true;
  std::string text = platform::normalize_text(read_file(source + "/tests/golden/nuvotrex/mixed/MIXED.CIR"));
  ASSERT_EQ(read_circuit_text(ctx, text, "MIXED", 0, 0), 0);

  struct Expected {
    const char* kind;
    std::vector<int> nodes;
    const char* text;
  } expected[] = {
      {"BATTERY", {0, 1}, "5"},        {"RESISTOR", {1, 2}, "1K"},    {"DIODE", {2, 3}, "D1N4148"},
      {"CAPACITOR", {3, 0}, "10U"},    {"OPAMP", {4, 5, 6}, "UA741"}, {"NMOS", {7, 8, 9, 0}, "MN2"},
      {"TRANSFORMER", {10, 11, 12, 13}, "0.001/0.00025/0.99"},
  };
  ASSERT_EQ(ctx.circuit.count(0), static_cast<int>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& c = ctx.circuit.component(static_cast<int>(i) + 1);
    EXPECT_EQ(ctx.kinds.definitions.kind_name(c.kind), expected[i].kind);
    for (std::size_t k = 0; k < expected[i].nodes.size(); ++k) EXPECT_EQ(c.pin_nodes[k], expected[i].nodes[k]) << i;
    EXPECT_EQ(c.attribute_text, expected[i].text);
  }
  const auto& labels = ctx.circuit.labels(0);
  ASSERT_EQ(labels.count(), 2);
  EXPECT_EQ(labels.entries[0].node, 3);
  EXPECT_EQ(labels.entries[0].text, "OUT");
  EXPECT_EQ(labels.entries[1].text, "PIN1");
  EXPECT_EQ(ctx.circuit.curve_masks[1], 7);
  EXPECT_EQ(ctx.circuit.ac_block[7], "5");
  EXPECT_TRUE(ctx.circuit.left_out.empty());
}

}  // namespace
}  // namespace qlx::exporter

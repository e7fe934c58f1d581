/*
 * Checks the conversion of old circuit records into components and labels, from the decoding of
 * packed numbers to the finishing step. Most tests go through Converted, which feeds records one
 * at a time into a single circuit, so the order of calls fixes the index of each component. The
 * finishing tests then call finish_circuit, which needs all records converted first because it
 * works from the batteries and MOS transistors already in the circuit. Expected points are in
 * drawing units, six to a cell.
 */
#include "converter/conversion.h"

#include <gtest/gtest.h>

#include <sstream>

#include "formats/old_library.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "test_kinds.h"

namespace qlx::converter {
namespace {

using testing::test_run;
using namespace testing;

// A code is class * 100 + rotation * 10 + mirror, so 1931 is class 19, rotation 3, mirror 1. A
// node number packs two old nodes as first * 150 + second. Both divisions drop the fraction
// towards zero, so negative input gives negative digits. The position is split by 100 with
// rounding down instead: -5 becomes row -1, column 95.
TEST(Decoding, CodesNodesAndPositions) {
  struct Case {
    int code, a, b, position;
    int cls, rotation, mirror, a1, a2, b1, b2, row, column;
  } cases[] = {
      {1400, 0, 0, 203, 14, 0, 0, 0, 0, 0, 0, 2, 3},
      {1411, 0, 0, 1203, 14, 1, 1, 0, 0, 0, 0, 12, 3},
      {1931, 150 * 3 + 4, 150 * 5 + 0, 0, 19, 3, 1, 3, 4, 5, 0, 0, 0},
      {1201, 150 * 150, 149, 9999, 12, 0, 1, 150, 0, 0, 149, 99, 99},
      {200, 7, 0, -5, 2, 0, 0, 0, 7, 0, 0, -1, 95},
      // The ends of the 16-bit range: old nodes above 150 and below 0, far cells.
      {32767, 32767, -32768, 32767, 327, 6, 7, 218, 67, -218, -68, 327, 67},
      {-32768, -1, 0, -32768, -327, -6, -8, 0, -1, 0, 0, -328, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    DecodedRecord d = decode_record(static_cast<std::int16_t>(c.code), static_cast<std::int16_t>(c.a),
                                    static_cast<std::int16_t>(c.b), static_cast<std::int16_t>(c.position));
    EXPECT_EQ(d.element_class, c.cls);
    EXPECT_EQ(d.rotation, c.rotation);
    EXPECT_EQ(d.mirror, c.mirror);
    EXPECT_EQ(d.a1, c.a1);
    EXPECT_EQ(d.a2, c.a2);
    EXPECT_EQ(d.b1, c.b1);
    EXPECT_EQ(d.b2, c.b2);
    EXPECT_EQ(d.row, c.row);
    EXPECT_EQ(d.column, c.column);
  }
  // Both coordinates are 6 * (index + 1), with the column giving x: row 2, column 3 is at (24,
  // 18).
  EXPECT_EQ(cell_point(2, 3), (Point{24, 18}));
  // Tie cells are numbered 26 to a row: 27 is row 1, column 1, hence (12, 12). Negative numbers
  // divide towards zero here, unlike record positions: -32768 is row -1260, column -8, hence (-42,
  // -7554).
  EXPECT_EQ(tie_cell_point(27), (Point{12, 12}));
  EXPECT_EQ(tie_cell_point(53), (Point{12, 18}));
  EXPECT_EQ(tie_cell_point(32767), (Point{48, 7566}));
  EXPECT_EQ(tie_cell_point(-32768), (Point{-42, -7554}));
}

// Mirror digit 2 keeps the rotation that digit 0 gives and only sets the mirrored flag; digit 1
// also turns it by two steps, as 3 becomes 1 for rotation digit 0.
TEST(Orientation, AllTwelveCells) {
  struct Cell {
    int r, m, rotation;
    bool mirrored;
  } cells[] = {
      {0, 0, 3, false}, {0, 1, 1, true}, {0, 2, 3, true},
      {1, 0, 1, false}, {1, 1, 3, true}, {1, 2, 1, true},
      {2, 0, 2, false}, {2, 1, 0, true}, {2, 2, 2, true},
      {3, 0, 0, false}, {3, 1, 2, true}, {3, 2, 0, true},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(::testing::Message() << "r=" << c.r << " m=" << c.m);
    Orientation o = convert_orientation(c.r, c.m);
    EXPECT_EQ(o.rotation, c.rotation);
    EXPECT_EQ(o.mirrored, c.mirrored);
  }
  // A mirror digit outside the table counts as not mirrored.
  EXPECT_FALSE(convert_orientation(0, 5).mirrored);
}

// The streams are declared before run because members are initialised in declaration order and
// test_run is given both. The circuit lives as long as the fixture, so entries from successive
// convert calls add up.
struct Converted {
  std::ostringstream out, err;
  RunContext run = test_run(out, err);
  Circuit circuit;
  ConvertStatus convert(const std::string& text, int code, int a, int b, int position) {
    const OldRecord record{text, static_cast<std::int16_t>(code), static_cast<std::int16_t>(a),
                           static_cast<std::int16_t>(b), static_cast<std::int16_t>(position)};
    return convert_record(run, circuit, record);
  }
};

TEST(Conversion, WirePieces) {
  Converted t;
  t.convert("junk", 1400, 0, 0, 203);
  ASSERT_EQ(t.circuit.components.size(), 1u);
  const Component& w = t.circuit.components[0];
  EXPECT_EQ(w.kind, kShort6);
  EXPECT_EQ(w.x, 24);
  EXPECT_EQ(w.y, 18);
  EXPECT_EQ(w.orientation, 3);
  EXPECT_EQ(w.text, "");
  // The mirror digit has no effect on a wire piece: rotation 1 gives orientation 1, where a
  // mirrored part with the same digits gets 7.
  t.convert("", 1411, 0, 0, 203);
  EXPECT_EQ(t.circuit.components[1].orientation, 1);
}

// For a tie pair the two node numbers are cell numbers, and the record's position is not used.
// Both ends share one letter, and the next pair takes the next letter. The orientation is 0 even
// though rotation digit 0 would otherwise give 3.
TEST(Conversion, TiePairsGetLetters) {
  Converted t;
  t.convert("", 2000, 27, 53, 0);
  t.convert("", 2030, 0, 1, 0);
  ASSERT_EQ(t.circuit.components.size(), 4u);
  const auto& c = t.circuit.components;
  EXPECT_EQ(c[0].kind, kTie);
  EXPECT_EQ(c[0].text, "%A");
  EXPECT_EQ((Point{c[0].x, c[0].y}), (Point{12, 12}));
  EXPECT_EQ(c[0].orientation, 0);
  EXPECT_EQ(c[1].text, "%A");
  EXPECT_EQ((Point{c[1].x, c[1].y}), (Point{12, 18}));
  EXPECT_EQ(c[1].orientation, 0);
  EXPECT_EQ(c[2].text, "%B");
  EXPECT_EQ(c[3].text, "%B");
  EXPECT_EQ((Point{c[3].x, c[3].y}), (Point{12, 6}));
}

// The transistor moves half a cell along both axes, and two short wires follow it in the list: the
// first at its new point, the second at the cell it left. Mirrored orientations are the plain ones
// plus 4, with the y offset negated: orientation 1 moves by (-3, 3), orientation 5 by (-3, -3).
TEST(Conversion, TransistorShortWiresAllOrientations) {
  // orientation code -> rotation digit and mirror digit that give it.
  struct Case {
    int code_digits;  // rotation * 10 + mirror
    int orientation, dx, dy, first;
  } cases[] = {
      {30, 0, 3, 3, 3}, {10, 1, -3, 3, 0}, {20, 2, -3, -3, 1}, {0, 3, 3, -3, 2},
      {21, 4, 3, -3, 1}, {1, 5, -3, -3, 0}, {31, 6, -3, 3, 3}, {11, 7, 3, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Converted t;
    t.convert("Q1", 600 + c.code_digits, 0, 0, 505);  // at (36, 36)
    ASSERT_EQ(t.circuit.components.size(), 3u);
    const auto& q = t.circuit.components[0];
    EXPECT_EQ(q.orientation, c.orientation);
    EXPECT_EQ((Point{q.x, q.y}), (Point{36 + c.dx, 36 + c.dy}));
    const auto& s1 = t.circuit.components[1];
    const auto& s2 = t.circuit.components[2];
    EXPECT_EQ(s1.kind, kShort3);
    EXPECT_EQ((Point{s1.x, s1.y}), (Point{q.x, q.y}));
    EXPECT_EQ(s1.orientation, c.first);
    EXPECT_EQ(s2.kind, kShort3);
    EXPECT_EQ((Point{s2.x, s2.y}), (Point{36, 36}));
    EXPECT_EQ(s2.orientation, c.orientation);
    EXPECT_EQ(s1.text, "");
  }
}

// An op-amp stays on its cell, unlike a transistor; its two short wires are placed at offsets that
// turn with it. Again orientations 4 to 7 are 0 to 3 with y negated: (9, 3) for 0 becomes (9, -3)
// for 4.
TEST(Conversion, OpAmpShortWiresAllOrientations) {
  struct Case {
    int code_digits, orientation, dx1, dy1, o1, dx2, dy2, o2;
  } cases[] = {
      {30, 0, 9, 3, 3, 9, 0, 2},    {10, 1, -3, 9, 0, 0, 9, 3},
      {20, 2, -9, -3, 1, -9, 0, 0}, {0, 3, 3, -9, 2, 0, -9, 1},
      {21, 4, 9, -3, 1, 9, 0, 2},   {1, 5, -3, -9, 0, 0, -9, 1},
      {31, 6, -9, 3, 3, -9, 0, 0},   {11, 7, 3, 9, 2, 0, 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Converted t;
    t.convert("741", 1900 + c.code_digits, 0, 0, 505);
    ASSERT_EQ(t.circuit.components.size(), 3u);
    const auto& a = t.circuit.components[0];
    EXPECT_EQ(a.orientation, c.orientation);
    EXPECT_EQ((Point{a.x, a.y}), (Point{36, 36}));
    const auto& s1 = t.circuit.components[1];
    const auto& s2 = t.circuit.components[2];
    EXPECT_EQ((Point{s1.x, s1.y}), (Point{36 + c.dx1, 36 + c.dy1}));
    EXPECT_EQ(s1.orientation, c.o1);
    EXPECT_EQ((Point{s2.x, s2.y}), (Point{36 + c.dx2, 36 + c.dy2}));
    EXPECT_EQ(s2.orientation, c.o2);
  }
}

// A single letter A to D names a pin by number. The match is on the whole text, so "AB" stays as
// it is.
TEST(Conversion, LabelsBecomeNodeLabels) {
  Converted t;
  for (const char* text : {"A", "B", "C", "D", "OUT", "AB"}) t.convert(text, 2100, 0, 0, 101);
  EXPECT_TRUE(t.circuit.components.empty());
  ASSERT_EQ(t.circuit.labels.size(), 6u);
  const char* expected[] = {"PIN1", "PIN2", "PIN3", "PIN4", "OUT", "AB"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t.circuit.labels[static_cast<std::size_t>(i)].text, expected[i]);
    EXPECT_EQ(t.circuit.labels[static_cast<std::size_t>(i)].x, 12);
  }
}

// How many packed nodes count depends on the kind. The two-pin record here also carries 9 and 8 as
// first halves, and neither reaches a pin.
TEST(Conversion, OldNodesOnPins) {
  Converted t;
  t.convert("1K", 200, 150 * 9 + 4, 150 * 8 + 7, 0);   // B2=7 -> pin 0, A2=4 -> pin 1
  t.convert("X", 400, 4, 7, 0);                        // pin order "21": swapped
  t.convert("Q", 600, 3, 150 * 5 + 6, 0);              // A2, B1, B2 onto "213"
  t.convert("P", 1100, 150 * 1 + 2, 150 * 3 + 4, 0);   // A2, A1, B2, B1
  const auto& c = t.circuit.components;
  EXPECT_EQ(c[0].old_nodes[0], 7);
  EXPECT_EQ(c[0].old_nodes[1], 4);
  EXPECT_EQ(c[1].old_nodes[1], 7);
  EXPECT_EQ(c[1].old_nodes[0], 4);
  // NPN, pin order 213: map(0)=1 gets A2, map(1)=0 gets B1, map(2)=2 gets B2.
  EXPECT_EQ(c[2].old_nodes[1], 3);
  EXPECT_EQ(c[2].old_nodes[0], 5);
  EXPECT_EQ(c[2].old_nodes[2], 6);
  // The index is 5 because the transistor at 2 brought two short wires, at 3 and 4.
  const auto& p = c[5];
  EXPECT_EQ(p.old_nodes[0], 2);
  EXPECT_EQ(p.old_nodes[1], 1);
  EXPECT_EQ(p.old_nodes[2], 4);
  EXPECT_EQ(p.old_nodes[3], 3);
  // Pin order characters missing or not a digit 1..8 place no old node.
  t.convert("U", 1600, 4, 7, 0);  // "2": B2 onto pin 1, A2 nowhere
  t.convert("S", 1700, 4, 7, 0);  // "90": nowhere
  EXPECT_EQ(c[6].kind, kShortOrder);
  EXPECT_EQ(c[6].old_nodes, (std::array<int, 8>{0, 7, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(c[7].kind, kNoDigits);
  EXPECT_EQ(c[7].old_nodes, (std::array<int, 8>{}));
}

// A refused record leaves no trace but its warning: no component, no label and no tie letter used
// up. The ordinary record after the loop shows that conversion goes on.
TEST(Conversion, UnknownCodesAreSkippedWithAWarning) {
  Converted t;
  t.circuit.input_name = "OLD/AMP.NET";
  // Class 30 and classes 0, -2, 327: no kind; rotation digit 4 and 9, also for the
  // classes that need no kind of their own (wire pieces, tie pairs, labels).
  const int codes[] = {3000, 50, -1, -200, 32767, 240, 290, 1440, 2040, 2190};
  std::string expected;
  for (int code : codes) {
    t.convert("?", code, 0, 0, 0);
    expected += "Warning... unknown component code " + std::to_string(code) + " in OLD/AMP.NET\n";
  }
  t.convert("1K", 200, 0, 0, 0);
  EXPECT_EQ(t.circuit.components.size(), 1u);
  EXPECT_TRUE(t.circuit.labels.empty());
  EXPECT_EQ(t.circuit.tie_counter, 0);
  EXPECT_EQ(t.err.str(), expected);
}

TEST(Conversion, AddedEntriesCountTowardsTheLimit) {
  Converted t;
  for (int i = 0; i < 498; ++i) t.convert("1K", 200, 0, 0, 0);
  // The transistor is entry 499, and its wires bring the list to 501.
  EXPECT_EQ(t.convert("Q", 600, 0, 0, 0), ConvertStatus::kTooMany);  // 499 + 2 wires
}

// Multipliers are upper case: "10M" is 0.01, but the m in "3m" is ignored. MEG has to be told
// apart from M. An exponent is read before the multiplier, so "2.5E-1K" is 0.25 * 1000 = 250.
TEST(BatteryValue, MultipliersAndNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"5", 5},        {"1.5MEG", 1.5e6}, {"2K", 2000},   {"10M", 0.01}, {"3m", 3},
      {"-12", -12},    {"4.7U", 4.7e-6},  {"1T", 1e12},   {"2G", 2e9},   {"7*", 7},
      {"100N", 1e-7},  {"3P", 3e-12},     {"1F", 1e-15},  {"X", 0},      {"1E3", 1000},
      {"2.5E-1K", 250}, {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The tolerance is relative, as the values run from 1e-15 to 1e12; an expected 0 must match
    // exactly.
    EXPECT_NEAR(battery_value(c.text), c.value, std::abs(c.value) * 1e-12);
  }
}

// An old library in a temp dir with value aliases, as LIBRARY.STD.
struct BatteryFixture {
  qlx::testing::TempDir dir;
  Converted t;
  // The entries sit on both sides of the last one searched, 78. The file name must end in the
  // library_name set below, since finish_circuit looks for source_dir + "LIBRARY." + library_name.
  BatteryFixture() {
    formats::OldLibrary lib;
    formats::set_old_rlc_entry(lib, 0, "VCC", "15");
    formats::set_old_rlc_entry(lib, 78, "VEE", "2K");
    formats::set_old_rlc_entry(lib, 79, "LATE", "99");
    auto image = formats::build_old_library_image(lib);
    dir.write("LIBRARY.STD", std::string(image.begin(), image.end()));
    t.run.source_dir = dir.prefix();
    t.circuit.settings.library_name = "STD";
  }
};

// A battery counts when one of its pins is on node 0, and the value is negated when that is pin 0.
// An alias is replaced by its library text before the multiplier is applied, so VEE gives "2K" and
// then 2000.
TEST(Finishing, BatterySignAndAliases) {
  struct Case {
    const char* text;
    int a, b;  // nodes A and B: pin map(0) gets B2, pin map(1) gets A2
    bool qualifies;
    double value;
  } cases[] = {
      {"5", 0, 3, true, 5},      // pin 1 on ground
      {"5", 3, 0, true, -5},     // pin 0 on ground, pin 1 on node 3
      {"VCC", 0, 3, true, 15},   // alias from entry 0
      {"VEE", 0, 3, true, 2000}, // alias from entry 78
      {"LATE", 0, 3, true, 0},   // entry 79 is not looked at
      {"5", 4, 3, false, 0},     // not grounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BatteryFixture f;
    f.t.convert(c.text, 100, c.a, c.b, 101);  // at (12, 12), orientation 3
    ASSERT_EQ(finish_circuit(f.t.run, f.t.circuit), FinishStatus::kOk);
    if (c.qualifies) {
      EXPECT_DOUBLE_EQ(f.t.circuit.highest_battery, c.value);
      // The sign does not swap the ties: the -5 case expects the same two points.
      EXPECT_EQ(f.t.circuit.positive_tie, (Point{12, 6}));
      EXPECT_EQ(f.t.circuit.negative_tie, (Point{12, 12}));
    } else {
      EXPECT_FALSE(f.t.circuit.positive_tie.has_value());
    }
  }
}

// The bulk tie and the battery's negative tie share the text %NB, which is what joins them without
// a drawn wire. Code 930 has rotation digit 3, hence orientation 0 and a move from (36, 36) to
// (39, 39); the bulk tie lies 3 further along x.
TEST(Finishing, MosBulkTiesWithBattery) {
  BatteryFixture f;
  f.t.convert("5", 110, 0, 3, 101);   // battery, orientation 1 at (12, 12): + tie at (12, 18)
  f.t.convert("M1", 930, 0, 0, 505);  // NMOS orientation 0, moved to (39, 39)
  ASSERT_EQ(finish_circuit(f.t.run, f.t.circuit), FinishStatus::kOk);
  const auto& c = f.t.circuit.components;
  ASSERT_EQ(c.size(), 7u);  // battery, MOS, 2 short wires, bulk tie, %PB, %NB
  EXPECT_EQ(c[4].kind, kTie);
  EXPECT_EQ(c[4].text, "%NB");
  EXPECT_EQ((Point{c[4].x, c[4].y}), (Point{42, 39}));
  EXPECT_EQ(c[4].orientation, 0);
  EXPECT_EQ(c[5].text, "%PB");
  EXPECT_EQ((Point{c[5].x, c[5].y}), (Point{12, 18}));
  EXPECT_EQ(c[5].orientation, 0);
  EXPECT_EQ(c[6].text, "%NB");
  EXPECT_EQ((Point{c[6].x, c[6].y}), (Point{12, 12}));
  EXPECT_EQ(f.t.err.str(), "");
}

// With no battery there is no %PB at a battery terminal to meet the transistor's own tie. The
// message is written, yet the status stays kOk, so the caller cannot tell this case from the
// status alone.
TEST(Finishing, MosWithoutBatteryGetsOnlyItsOwnTie) {
  Converted t;
  t.convert("M1", 820, 0, 0, 505);  // PMOS, orientation 2, moved to (33, 33)
  ASSERT_EQ(finish_circuit(t.run, t.circuit), FinishStatus::kOk);
  const auto& c = t.circuit.components;
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[3].text, "%PB");
  EXPECT_EQ(c[3].orientation, 2);
  EXPECT_EQ((Point{c[3].x, c[3].y}), (Point{30, 33}));
  EXPECT_EQ(t.err.str(), "Error... must have a battery for MOS's\n");
}

// The library is required even though "5" is a plain number and needs no alias. The directory is
// left empty, and the run ends with the full path in the message.
TEST(Finishing, GroundedBatteryNeedsTheOldLibrary) {
  Converted t;
  qlx::testing::TempDir dir;
  t.run.source_dir = dir.prefix();
  t.circuit.settings.library_name = "XYZ";
  t.convert("5", 100, 0, 3, 101);
  EXPECT_EQ(finish_circuit(t.run, t.circuit), FinishStatus::kRunEnds);
  EXPECT_EQ(t.err.str(), "Can't find library " + dir.prefix() + "LIBRARY.XYZ\n");
}

}  // namespace
}  // namespace qlx::converter

// The analysis section of the deck: option cards, the transient, AC, noise and DC
// cards and their shared helpers. The expected card texts are written from the card
// rules, blanks counted.
#include "exporter/analysis_cards.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exporter/analysis_support.h"
#include "exporter/deck.h"
#include "console/leading_number.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace qlx::exporter {
namespace {

using Lines = std::vector<std::string>;

// Dialect values for spice_dialect. The choice shows up in current prints: the Berkeley rows
// accept I(...) through voltage sources alone, while the PSpice rows accept a branch such as R1 as
// well.
constexpr int kBerkeley = 1;
constexpr int kPSpice = 2;

// A run context whose deck is a fresh file; lines() closes it and returns its lines
// (CR LF ends checked).
class AnalysisDeck : public ::testing::Test {
 protected:
  // Table tests call this again at the top of each pass, so it has to rebuild everything: it
  // replaces the whole context, reopens the deck at the same path and restores the defaults. A
  // test that needs another dialect or analysis type must set it after this call.
  void SetUp() override {
    path_ = (dir_ / "DECK.TR").string();
    owned_ = std::make_unique<RunContext>();
    ASSERT_TRUE(ctx().deck.open(path_).is_ok());
    ctx().spice_dialect = kPSpice;
    ctx().analysis_type = 1;
  }

  // The deck is closed before the file is read back, so call this once per SetUp, after the last
  // write. A folded card comes back as several entries, one for each physical line.
  Lines lines() {
    ctx().deck.close();
    auto bytes = platform::read_binary_file(path_);
    EXPECT_TRUE(bytes.has_value());
    std::string raw(bytes->begin(), bytes->end());
    Lines out;
    std::size_t start = 0;
    while (start < raw.size()) {
      // Searching for the CR LF pair means a bare LF stays inside the text of a line and shows up
      // in the comparison. A final piece without the pair fails the expectation and is left out of
      // the result.
      std::size_t end = raw.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      if (end == std::string::npos) break;
      out.push_back(raw.substr(start, end - start));
      start = end + 2;
    }
    return out;
  }

  // Entries are appended, and tests that give two nodes the same text depend on this order because
  // the first such label counts.
  void label(std::int16_t node, std::string text) {
    ctx().circuit.main_labels.entries.push_back({node, std::move(text)});
  }
  // An entry is a component name, a slash and its node part, as in "R1/1/2" or, with a label for
  // the nodes, "C1/OUT". The order of calls matters, since the lookup returns the first match.
  void branch(std::string entry) { ctx().walk.main_branches.add(std::move(entry)); }
  // Fills column j of the curve table, letter in row 0 and expression in row 1, and sets bit j of
  // mask 1, without which the transient section skips the curve. For j = 3 the bit is 8. The cast
  // is there because the OR is computed as int.
  void curve(int j, std::string letter, std::string expression) {
    ctx().circuit.curve_table[0][static_cast<std::size_t>(j)] = std::move(letter);
    ctx().circuit.curve_table[1][static_cast<std::size_t>(j)] = std::move(expression);
    ctx().circuit.curve_masks[1] = static_cast<std::int16_t>(ctx().circuit.curve_masks[1] | (1 << j));
  }

  // Members are destroyed in reverse order of declaration, so the context with its deck goes
  // before the directory object that holds the deck's file.
  qlx::testing::TempDir dir_;
  std::string path_;
  // A fresh context for every case of a table (RunContext is neither copied nor
  // assigned).
  std::unique_ptr<RunContext> owned_;
  // The reference is valid until the next SetUp, which destroys the old context. Tests that keep a
  // reference into it, such as the DC block in the sweep test, therefore take it after SetUp.
  RunContext& ctx() { return *owned_; }
};

// Lines of the deck from the first one that begins with `from` on.
Lines tail_from(const Lines& lines, std::string_view from) {
  // Returning everything up to the end of the deck, not just the matching line, lets a test show
  // that nothing follows the expected cards.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(from)) return Lines(lines.begin() + static_cast<long>(i), lines.end());
  // An empty result means that no line matched, because a match returns at least the matching line
  // itself.
  return {};
}

// ---------------------------------------------------------------- number readers

TEST(LeadingNumbers, DoubleReadsTheLeadingNumericPart) {
  struct Row {
    const char* text;
    double want;
  };
  // Reading stops where the number stops, so a scale letter is ignored here: "10K" is 10 and
  // "1MEG" is 1. An exponent mark without digits is dropped ("1E+" is 1), D works as E ("1D3" is
  // 1000), and text without a number reads as 0.
  const Row rows[] = {
      {"1E-6", 1e-6},   {"2E-3", 2e-3},  {"10K", 10},      {"1MEG", 1},     {"10u", 10},
      {"abc", 0},       {"", 0},         {" -2.5e2x", -250}, {".5", 0.5},   {"5.", 5},
      {"1E", 1},        {"1E+", 1},      {"1D3", 1000},    {"+3", 3},       {"-", 0},
      {".", 0},         {"0.0", 0},      {"1E6/10", 1e6},  {"3.25E+02V", 325}, {"1.5.5", 1.5},
  };
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(console::leading_double(r.text), r.want) << r.text;
  // Out-of-range values do not fall back to 0 or to the mantissa: overflow gives infinity with the
  // sign of the text, and underflow gives 0.
  EXPECT_EQ(console::leading_double("1E999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(console::leading_double("-1E999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(console::leading_double("1E-999"), 0.0);
}

TEST(LeadingNumbers, IntegerReadsSignAndDigitsOnly) {
  struct Row {
    const char* text;
    long want;
  };
  // The integer reader knows neither fraction nor exponent, so "1E6" is 1 here but a million for
  // the double reader, and "0.5" is 0. The zero tests on accuracy and nodes depend on this. A
  // blank between sign and digits ends the number, so "- 3" is 0.
  const Row rows[] = {{"3/0", 3},  {"0.5", 0}, {"-7x", -7}, {" 12", 12}, {"1E6", 1},
                      {"", 0},     {"x", 0},   {"+4", 4},   {"2.9", 2},  {"- 3", 0}};
  for (const auto& r : rows) EXPECT_EQ(console::leading_integer(r.text), r.want) << r.text;
  EXPECT_EQ(console::leading_integer("99999999999999999999999"), std::numeric_limits<long>::max());
  // The negative limit is minus the largest long, one above the smallest value the type can hold.
  EXPECT_EQ(console::leading_integer("-99999999999999999999999"), -std::numeric_limits<long>::max());
}

TEST(SlashSplit, ThreePartsMissingOnesEmpty) {
  struct Row {
    const char* text;
    const char *p1, *p2, *p3;
  };
  // A missing part and an empty one look the same to callers: "1K" and "1/2/" both have an empty
  // third part. Text after a third slash is dropped, so "a/b/c/d" yields c as its last part.
  const Row rows[] = {{"1K/x/100", "1K", "x", "100"}, {"1K", "1K", "", ""},
                      {"1E-6/0", "1E-6", "0", ""},      {"", "", "", ""},
                      {"/5", "", "5", ""},              {"a/b/c/d", "a", "b", "c"},
                      {"1/2/", "1", "2", ""}};
  for (const auto& r : rows) {
    auto parts = slash_split(r.text);
    EXPECT_EQ(parts.part1, r.p1) << r.text;
    EXPECT_EQ(parts.part2, r.p2) << r.text;
    EXPECT_EQ(parts.part3, r.p3) << r.text;
  }
}

// ---------------------------------------------------------------- pure card texts

TEST(TransientCard, StepStopStartAndUic) {
  struct Row {
    const char* timing;
    bool uic;
    const char* want;
  };
  // The timing text is stop/start/step. Without a step, the card gets (stop - start) / 100:
  // "10U/10N" gives (1E-5 - 1E-8) / 100 = 9.99E-008. A computed step has an extra blank on both
  // sides and a three-digit exponent, while a given step is copied as it stands. A missing start
  // leaves its separating blank behind, hence the two blanks before UIC in "1E-6  UIC".
  const Row rows[] = {
      {"1E-6/0", false, ".TRAN  1E-008  1E-6 0"},
      {"1E-6/0/1E-9", false, ".TRAN 1E-9 1E-6 0"},
      {"1E-6", false, ".TRAN  1E-008  1E-6 "},
      {"2E-3/1E-3", false, ".TRAN  1E-005  2E-3 1E-3"},
      {"1/0", false, ".TRAN  0.01  1 0"},
      {"1E-6/0", true, ".TRAN  1E-008  1E-6 0 UIC"},
      {"1E-6", true, ".TRAN  1E-008  1E-6  UIC"},
      {"1E-6/0/1E-9", true, ".TRAN 1E-9 1E-6 0 UIC"},
      // Scale factors count when the step is computed, as SPICE reads the times; the
      // texts are written as given.
      {"10u/0", false, ".TRAN  1E-007  10u 0"},
      {"10U/10N", false, ".TRAN  9.99E-008  10U 10N"},
      {"1M/0", false, ".TRAN  1E-005  1M 0"},
      {"5MS/1MS", false, ".TRAN  4E-005  5MS 1MS"},
      {"1000/0", false, ".TRAN  10  1000 0"},
      {"3/0", false, ".TRAN  0.03  3 0"},
      {"1E8/0", false, ".TRAN  1E+006  1E8 0"},
  };
  for (const auto& r : rows) EXPECT_EQ(analysis::transient_card(r.timing, r.uic), r.want) << r.timing;
}

TEST(AcFrequencyLine, DecadesPointsAndComments) {
  // Accuracy is tested before the range: with both texts empty, this comment is the one returned,
  // not the one about the range.
  const std::string zero_accuracy = "* AC Minimum Accuracy is zero. Check original circuit.";
  const std::string no_range = "* No Frequency Range was specified for AC Analysis";
  struct Row {
    const char* range;
    const char* accuracy;
    std::string want;
  };
  // The range is high/low, and the card lists points, low, high. Points are 100 / (accuracy *
  // decades), cut to a whole number: "1E6/10" spans 5 decades, so accuracy 2 gives 100 / 10 = 10,
  // and accuracy 3 gives 100 / 15 = 6.67, written as 6.
  const Row rows[] = {
      {"1E6/10", "2", ".AC  DEC  10 10 1E6"},
      // A low frequency of 0, 0.0 or none is written as 10.
      {"1E6/0", "2", ".AC  DEC  10 10 1E6"},
      {"1E6", "2", ".AC  DEC  10 10 1E6"},
      {"1E6/0.0", "2", ".AC  DEC  10 10 1E6"},
      {"1E6/", "2", ".AC  DEC  10 10 1E6"},
      // High below low: a negative decade count and point count, as computed.
      {"10/1E6", "2", ".AC  DEC  -10 1E6 10"},
      // Less than a decade counts as one.
      {"100/50", "1", ".AC  DEC  100 50 100"},
      // The point count uses the accuracy as a double; the zero test uses its integer.
      {"1E6/10", "2.5", ".AC  DEC  8 10 1E6"},
      {"1E6/10", "3", ".AC  DEC  6 10 1E6"},
      {"1E5/1", "10", ".AC  DEC  2 1 1E5"},
      // Scale factors count in the decade count (MEG is not milli) and in the zero test
      // of the low frequency.
      {"1MEG/10", "2", ".AC  DEC  10 10 1MEG"},
      {"100K/1K", "1", ".AC  DEC  50 1K 100K"},
      {"10MEG/1KHZ", "1", ".AC  DEC  25 1KHZ 10MEG"},
      {"1MEG/0K", "2", ".AC  DEC  10 10 1MEG"},
      {"0.5/0.1", "2", no_range},
      {"", "2", no_range},
      {"/10", "2", no_range},
      {"1E6/10", "0.5", zero_accuracy},
      {"1E6/10", "0", zero_accuracy},
      {"1E6/10", "", zero_accuracy},
      {"", "", zero_accuracy},
      // A negative frequency has no decade count (its logarithm is undefined).
      {"-5/10", "2", no_range},
      {"5/-10", "2", no_range},
  };
  for (const auto& r : rows)
    EXPECT_EQ(analysis::ac_frequency_line(r.range, r.accuracy), r.want) << r.range << " " << r.accuracy;
}

// ---------------------------------------------------------------- output variable text

TEST_F(AnalysisDeck, OutputVariableTexts) {
  label(7, "OUT");
  label(9, "IN");
  struct Row {
    const char* node_text;
    const char* quantity;
    const char* want;
    const char* node_text_after;
  };
  // A second node that reads as 0 is left out, so "3/0" and "3/x" both give V(3), whereas a first
  // node of 0 stays, as in V(0,3). A third part does not affect the text. Trailing blanks do not
  // stop a label from matching.
  const Row rows[] = {
      {"3/0", "V", " V(3) ", "3/0"},
      {"3/5", "V", " V(3,5) ", "3/5"},
      {"3/x", "V", " V(3) ", "3/x"},
      {"3", "VDB", " VDB(3) ", "3"},
      {"3/5/I", "VM", " VM(3,5) ", "3/5/I"},
      {"OUT", "V", " V(7) ", "7"},
      {"OUT  ", "VP", " VP(7) ", "7"},
      {"IN", "V", " V(9) ", "9"},
      {"out", "V", " V(out) ", "out"},     // labels match case-sensitively
      {"OUT/0", "V", " V(OUT) ", "OUT/0"}, // only the whole text is a label
      {"0/3", "V", " V(0,3) ", "0/3"},
  };
  for (const auto& r : rows) {
    // The function appends to the buffer, so text left by the previous row would end up in front
    // of this one.
    ctx().deck.line_buffer.clear();
    // The function needs a string it can change: when the whole text is a label, it is overwritten
    // with the node number, "OUT" becoming "7". The last column of the table checks this side
    // effect.
    std::string node_text = r.node_text;
    analysis::append_output_variable(ctx().deck.line_buffer, ctx().circuit.main_labels, node_text, r.quantity);
    EXPECT_EQ(ctx().deck.line_buffer, r.want) << r.node_text;
    EXPECT_EQ(node_text, r.node_text_after) << r.node_text;
  }
}

TEST_F(AnalysisDeck, BranchLookupEitherOrderFirstEntry) {
  branch("R1/1/2");
  // V1 joins the same two nodes as R1 but comes later, so both queries for nodes 1 and 2 must
  // return R1.
  branch("V1/2/1");
  branch("V2/3/0");
  label(5, "OUT");
  branch("C1/OUT");  // an entry whose node part is a label stands for (label node, 0)
  EXPECT_EQ(branch_lookup(ctx().circuit.main_labels, ctx().walk.main_branches, 1, 2), "R1");
  EXPECT_EQ(branch_lookup(ctx().circuit.main_labels, ctx().walk.main_branches, 2, 1), "R1");
  EXPECT_EQ(branch_lookup(ctx().circuit.main_labels, ctx().walk.main_branches, 0, 3), "V2");
  EXPECT_EQ(branch_lookup(ctx().circuit.main_labels, ctx().walk.main_branches, 5, 0), "C1");
  EXPECT_EQ(branch_lookup(ctx().circuit.main_labels, ctx().walk.main_branches, 4, 5), "*NotFound*");
}

// A label whose text reads as a node pair stands for its own node: the entries it
// names no longer match by their numbers, and the first such label counts.
TEST_F(AnalysisDeck, BranchLookupLabelsBeforeNumbers) {
  // With this label, the node part "1/2" of R1 and R5 stands for the pair (7, 0). That is why a
  // query for (1, 2) finds nothing and (7, 0) finds R1. The same text on node 8 is never reached.
  label(7, "1/2");
  label(8, "1/2");
  label(9, "30/0");
  branch("R1/1/2");
  branch("R2/30/0  ");  // trailing blanks of the node part do not count
  branch("R3/1/3");
  // Its node part "0/30" is not the text of a label, unlike the "30/0" of R2, so it is still
  // matched by its numbers and answers the query for (0, 30).
  branch("R4/0/30");
  branch("R5/1/2");
  label(4, "X");
  branch("RN/4/0");
  branch("RX/X");
  branch("RY/X");
  const auto lookup = [&](int a, int b) { return branch_lookup(ctx().circuit.main_labels, ctx().walk.main_branches, a, b); };
  EXPECT_EQ(lookup(1, 2), "*NotFound*");
  EXPECT_EQ(lookup(7, 0), "R1");
  EXPECT_EQ(lookup(0, 7), "R1");
  EXPECT_EQ(lookup(8, 0), "*NotFound*");
  EXPECT_EQ(lookup(9, 0), "R2");
  EXPECT_EQ(lookup(0, 30), "R4");
  EXPECT_EQ(lookup(3, 1), "R3");
  EXPECT_EQ(lookup(0, 4), "RN");  // by its numbers, before the labelled RX
}

// ---------------------------------------------------------------- temperature card

TEST_F(AnalysisDeck, TemperatureCards) {
  struct Row {
    const char* text;
    const char* want;
  };
  // The text is high/low/step. A list is written when both low and step are present; otherwise the
  // first part is copied as text, so "100/0" gives .TEMP 100. Listed temperatures are whole
  // numbers: "90/0.9/25.5" starts at 0 and runs 25, 50, 75, as the next value would pass 90. If
  // low is above high, the list is empty.
  const Row rows[] = {
      {"100/0/25", ".TEMP 0 25 50 75 100 "},
      {"27", ".TEMP 27"},
      {"100/0", ".TEMP 100"},
      {"27C", ".TEMP 27C"},
      {"3/0/1.5", ".TEMP 0 1 2 3 "},
      {"-10/-30/10", ".TEMP -30 -20 -10 "},
      {"90/0.9/25.5", ".TEMP 0 25 50 75 "},
      {"0/100/25", ".TEMP "},
      // A step that does not raise the whole-number temperature ends the list.
      {"100/0/0", ".TEMP 0 "},
      {"100/0/-5", ".TEMP 0 "},
      {"100/0/0.5", ".TEMP 0 "},
      {"100/0/x", ".TEMP 0 "},
      {"100//25", ".TEMP 100"},
  };
  for (const auto& r : rows) analysis::write_temperature_card(ctx().deck, r.text);
  Lines got = lines();
  // All rows share one deck, so rows and lines are paired by position. The size must match before
  // the loop, or the index could run past the table and a row that wrote two lines would shift the
  // rest.
  ASSERT_EQ(got.size(), std::size(rows));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], rows[i].want) << rows[i].text;
}

TEST_F(AnalysisDeck, LongTemperatureListIsFoldedLikeAnyCard) {
  analysis::write_temperature_card(ctx().deck, "200/0/1");
  // A card written straight after the long one shows that all continuation lines come out before
  // the next card begins.
  ctx().deck.write_text_line(".NEXT");
  // The whole card, folded by the line writer's rule.
  std::string card = ".TEMP ";
  // fold_line takes the next physical line off the front of this string, so the loop below runs
  // until nothing is left.
  for (int t = 0; t <= 200; ++t) card += std::to_string(t) + " ";
  Lines want;
  while (!card.empty()) want.push_back(fold_line(card));
  want.push_back(".NEXT");
  Lines got = lines();
  EXPECT_EQ(got, want);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], ".TEMP 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27");
  // The fold falls before a blank. That blank moves to the next line behind the "+ " mark, which
  // explains the two blanks before 28.
  EXPECT_TRUE(got[1].starts_with("+  28 29 "));
  for (const auto& line : got) EXPECT_LE(line.size(), 80u);
}

// ---------------------------------------------------------------- transient section

TEST_F(AnalysisDeck, TransientCurvesRefusalPrintCardAndTiming) {
  branch("V1/1/2");
  curve(0, "V", "3/0");
  curve(1, "E", "x");
  curve(2, "I", "1/2");
  curve(3, "P", "y");
  curve(4, "U", "z");
  // A V curve whose mask bit is not set is not printed.
  ctx().circuit.curve_table[0][5] = "V";
  // The table is written directly here because the curve helper would also set the mask bit.
  ctx().circuit.curve_table[1][5] = "8/0";
  ctx().circuit.transient_block[1] = "1E-6/0";
  analysis::write_transient_section(ctx());
  EXPECT_EQ(lines(), (Lines{"* SPICE Program does not graph Energy, Power or User functions.",
                            ".PRINT TRAN  V(3) I(V1) ", ".TRAN  1E-008  1E-6 0"}));
}

TEST_F(AnalysisDeck, TransientCurveLettersMustBeExactlyVOrI) {
  // Lower case, a longer name and a trailing blank each make the letter unprintable, and it is
  // refused like an energy curve. The valid curve sits at index 9, the highest these tests use, so
  // the scan has to go on past the refused ones.
  curve(0, "v", "1/0");
  curve(1, "VM", "2/0");
  curve(2, "I ", "1/2");
  curve(9, "V", "4/0");
  ctx().circuit.transient_block[1] = "1/0";
  analysis::write_transient_section(ctx());
  EXPECT_EQ(lines(), (Lines{"* SPICE Program does not graph Energy, Power or User functions.",
                            ".PRINT TRAN  V(4) ", ".TRAN  0.01  1 0"}));
}

TEST_F(AnalysisDeck, TransientCurrentCurvesByDialect) {
  struct Row {
    int dialect;
    Lines want;
  };
  // Failed current lookups do not interrupt the print card: their comments follow it in curve
  // order and quote the whole expression, as in "6/0/x". R1 prints under PSpice but is refused
  // under Berkeley, where the branch found must be a voltage source. The curve "7/0" finds V2
  // although its entry reads 0/7.
  const Row rows[] = {
      {kPSpice,
       {".PRINT TRAN I(R1)  V(3,5) I(V2) ",
        "* Not a Component thru nodes: 4/5. Cannot .PRINT TRAN I(Source).",
        "* Not a Component thru nodes: 6/0/x. Cannot .PRINT TRAN I(Source).",
        "* No timing was specified for the .TRAN card."}},
      {kBerkeley,
       {".PRINT TRAN  V(3,5) I(V2) ",
        "* Not a Voltage Source thru nodes: 1/2. Cannot .PRINT TRAN I(Vsource).",
        "* Not a Voltage Source thru nodes: 4/5. Cannot .PRINT TRAN I(Vsource).",
        "* Not a Voltage Source thru nodes: 6/0/x. Cannot .PRINT TRAN I(Vsource).",
        "* No timing was specified for the .TRAN card."}},
  };
  for (const auto& r : rows) {
    SetUp();
    ctx().spice_dialect = r.dialect;
    branch("R1/1/2");
    branch("V2/0/7");
    curve(0, "I", "1/2");
    curve(1, "I", "4/5");
    curve(2, "V", "3/5");
    curve(3, "I", "7/0");
    curve(4, "I", "6/0/x");
    analysis::write_transient_section(ctx());
    EXPECT_EQ(lines(), r.want) << "dialect " << r.dialect;
    TearDown();
  }
}

TEST_F(AnalysisDeck, TransientWithoutPrintableCurvesHasNoPrintCard) {
  ctx().spice_dialect = kBerkeley;
  branch("R1/1/2");
  // The one current curve runs through a resistor, which this dialect refuses, and the other is an
  // energy curve. With nothing left to print, no bare .PRINT TRAN may appear, but both comments
  // still do.
  curve(0, "I", "1/2");
  curve(1, "E", "x");
  // Entry 4 holds the temperature text and entry 1 the timing. They are set in reverse of deck
  // order, where .TEMP comes before .TRAN.
  ctx().circuit.transient_block[4] = "100/0/25";
  ctx().circuit.transient_block[1] = "1E-6";
  ctx().inputs.uic_request = true;
  analysis::write_transient_section(ctx());
  EXPECT_EQ(lines(), (Lines{"* SPICE Program does not graph Energy, Power or User functions.",
                            "* Not a Voltage Source thru nodes: 1/2. Cannot .PRINT TRAN I(Vsource).",
                            ".TEMP 0 25 50 75 100 ", ".TRAN  1E-008  1E-6  UIC"}));
}

TEST_F(AnalysisDeck, TransientNoCurvesNoTiming) {
  analysis::write_transient_section(ctx());
  EXPECT_EQ(lines(), (Lines{"* No timing was specified for the .TRAN card."}));
}

TEST_F(AnalysisDeck, TransientLabelCurveAndLongPrintCardFolded) {
  label(12, "OUTPUT");
  curve(0, "V", "OUTPUT");
  // Together with the label curve this fills indexes 0 to 9, which makes the card too long for one
  // line. For j = 1 the expression is "11/21".
  for (int j = 1; j < 10; ++j) curve(j, "V", std::to_string(10 + j) + "/" + std::to_string(20 + j));
  ctx().circuit.transient_block[1] = "1E-3/0/1E-6";
  analysis::write_transient_section(ctx());
  // The card is written whole (its continuation right after it) before .TRAN.
  EXPECT_EQ(lines(),
            (Lines{".PRINT TRAN  V(12)  V(11,21)  V(12,22)  V(13,23)  V(14,24)  V(15,25)  V(16,26) ",
                   "+  V(17,27)  V(18,28)  V(19,29) ", ".TRAN 1E-6 1E-3 0"}));
}

// ---------------------------------------------------------------- AC section

TEST_F(AnalysisDeck, AcSectionWithNoise) {
  ctx().analysis_type = 3;
  ctx().inputs.ac_input_source = "VIN";
  ctx().noise_request = true;
  auto& ac = ctx().circuit.ac_block;
  // Entry 0 is the high/low range, 8 the output, 9 the accuracy and 10 the temperature. Accuracy
  // 10 over 5 decades gives 100 / 50 = 2 points, and the last number on the .NOISE card is 100 /
  // 10 = 10.
  ac[0] = "1E6/10";
  ac[8] = "3/0";
  ac[9] = "10";
  ac[10] = "27";
  analysis::write_ac_section(ctx());
  EXPECT_EQ(lines(), (Lines{".TEMP 27", ".PRINT AC  VDB(3)  VM(3)  VP(3) ", ".AC  DEC  2 10 1E6",
                            ".NOISE  V(3)  VIN  10 ", ".PRINT NOISE INOISE ONOISE"}));
}

TEST_F(AnalysisDeck, AcNoiseNeedsAllFourConditions) {
  struct Row {
    const char* what;
    bool noise_request;
    const char* accuracy;
    const char* source;
    const char* output;
    bool noise;
  };
  // Each failing row breaks one condition and keeps the other three. Accuracy and output node are
  // judged by their integer reading, so "0.5" counts as 0, and "0/3" fails on its first node. In
  // the passing row, accuracy 4 gives the 25 at the end of the .NOISE card.
  const Row rows[] = {
      {"all four", true, "4", "V1", "2/3", true},
      {"no noise request", false, "4", "V1", "2/3", false},
      {"accuracy reads 0", true, "0.5", "V1", "2/3", false},
      {"no input source", true, "4", "", "2/3", false},
      {"output node 0", true, "4", "V1", "0/3", false},
      {"output empty", true, "4", "V1", "", false},
  };
  for (const auto& r : rows) {
    SetUp();
    ctx().analysis_type = 4;
    ctx().noise_request = r.noise_request;
    ctx().inputs.ac_input_source = r.source;
    ctx().circuit.ac_block[0] = "1E6/10";
    ctx().circuit.ac_block[8] = r.output;
    ctx().circuit.ac_block[9] = r.accuracy;
    analysis::write_ac_section(ctx());
    Lines got = lines();
    Lines noise = tail_from(got, ".NOISE");
    if (r.noise) {
      EXPECT_EQ(noise, (Lines{".NOISE  V(2,3)  V1  25 ", ".PRINT NOISE INOISE ONOISE"})) << r.what;
    } else {
      EXPECT_TRUE(noise.empty()) << r.what;
      // Checked on its own, because a .PRINT NOISE card without a .NOISE card before it would not
      // appear in the first tail.
      EXPECT_TRUE(tail_from(got, ".PRINT NOISE").empty()) << r.what;
    }
    TearDown();
  }
}

TEST_F(AnalysisDeck, AcMissingSettingsGiveComments) {
  ctx().analysis_type = 7;
  // Noise is requested, yet without source, output and accuracy it is dropped silently. The empty
  // range gets no comment either, because the accuracy comment takes its place.
  ctx().noise_request = true;
  ctx().circuit.ac_block[10] = "50";  // type 7: the AC temperature is not used
  analysis::write_ac_section(ctx());
  EXPECT_EQ(lines(), (Lines{"* Warning: No input voltage source for AC Analysis was found.",
                            "* No AC Output variable was specified to be printed.",
                            "* AC Minimum Accuracy is zero. Check original circuit."}));
}

TEST_F(AnalysisDeck, AcLabelOutputIsReplacedSoNoiseSeesTheNode) {
  ctx().analysis_type = 2;
  label(4, "OUT");
  ctx().inputs.ac_input_source = "VS";
  ctx().noise_request = true;
  ctx().circuit.ac_block[0] = "0.5/0.1";  // no usable range: noise cards still follow
  ctx().circuit.ac_block[8] = "OUT";
  ctx().circuit.ac_block[9] = "3";
  analysis::write_ac_section(ctx());
  EXPECT_EQ(lines(), (Lines{".PRINT AC  VDB(4)  VM(4)  VP(4) ",
                            "* No Frequency Range was specified for AC Analysis",
                            ".NOISE  V(4)  VS  33 ", ".PRINT NOISE INOISE ONOISE"}));
  // The AC section stores the node number over the label. The noise check reads the output as an
  // integer, and "OUT" would read as 0 and suppress the noise cards. The 33 on the .NOISE card is
  // 100 / 3 cut to a whole number.
  EXPECT_EQ(ctx().circuit.ac_block[8], "4");
}

// ---------------------------------------------------------------- DC section

TEST_F(AnalysisDeck, DcPrintCardByQuantity) {
  struct Row {
    int dialect;
    const char* output;
    std::string want;
  };
  const Row rows[] = {
      {kPSpice, "1/2/V", ".PRINT DC  V(1,2) "},
      {kPSpice, "3", ".PRINT DC  V(3) "},
      {kPSpice, "3/0", ".PRINT DC  V(3) "},
      {kBerkeley, "OUT", ".PRINT DC  V(6) "},
      {kPSpice, "1/2/I", ".PRINT DC I(R3) "},
      {kPSpice, "2/1/I", ".PRINT DC I(R3) "},
      {kBerkeley, "1/2/I", "** Cannot find Voltage Source thru nodes 1/2/I to .PRINT DC I(Vsource)"},
      {kBerkeley, "5/0/I", ".PRINT DC I(V1) "},
      {kPSpice, "8/9/I", "* Cannot Find component thru nodes:8/9/I to .PRINT DC I(source) "},
      {kBerkeley, "8/9/I", "* Cannot Find component thru nodes:8/9/I to .PRINT DC I(source) "},
      {kPSpice, "1/2/X", ""},
      {kPSpice, "1/2/v", ""},
      {kPSpice, "", "* No Variable was specified for DC Analysis"},
  };
  for (const auto& r : rows) {
    SetUp();
    ctx().analysis_type = 6;
    ctx().spice_dialect = r.dialect;
    label(6, "OUT");
    branch("R3/1/2");
    branch("V1/0/5");
    ctx().circuit.dc_block[7] = r.output;
    ctx().circuit.dc_block[9] = "75";  // type 6: the DC temperature is not used
    analysis::write_dc_section(ctx());
    EXPECT_EQ(lines(), (Lines{r.want, "* No Input Variables were specified for .DC card"})) << r.output;
    TearDown();
  }
}

TEST_F(AnalysisDeck, DcSweepCards) {
  struct Row {
    const char* source1;
    const char* source2;
    std::string want;
  };
  // The first source sweeps from a fixed 0V. If it is missing, the second source takes the first
  // place on the card, with no gap left for it.
  const Row rows[] = {
      {"VIN", "", ".DC VIN 0V 10 1"},
      {"VIN", "V2", ".DC VIN 0V 10 1 V2 1 5 0.5"},
      {"", "V2", ".DC V2 1 5 0.5"},
      {"", "", "* No Input Variables were specified for .DC card"},
  };
  for (const auto& r : rows) {
    SetUp();
    ctx().analysis_type = 5;
    ctx().inputs.dc_sweep_source1 = r.source1;
    ctx().inputs.dc_sweep_source2 = r.source2;
    auto& dc = ctx().circuit.dc_block;
    // Entries 3 and 4 are the stop and step of the first source. The second source takes entry 0
    // as stop/start and entry 1 as step, so "5/1" and "0.5" come out on the card as 1 5 0.5.
    dc[3] = "10";
    dc[4] = "1";
    dc[0] = "5/1";
    dc[1] = "0.5";
    dc[7] = "2";
    dc[9] = "100/0/50";
    analysis::write_dc_section(ctx());
    EXPECT_EQ(lines(), (Lines{".TEMP 0 50 100 ", ".PRINT DC  V(2) ", r.want})) << r.source1 << r.source2;
    TearDown();
  }
}

// ---------------------------------------------------------------- the whole section

TEST_F(AnalysisDeck, OptionsCard) {
  struct Row {
    const char *gmin, *reltol, *vntol;
    std::string want;
  };
  const Row rows[] = {
      {"", "", "", ".OPTIONS LIMPTS=5000 ITL5=50000"},
      {"1E-12", "", "", ".OPTIONS LIMPTS=5000 ITL5=50000 GMIN=1E-12"},
      {"", "0.001", "", ".OPTIONS LIMPTS=5000 ITL5=50000 RELTOL=0.001"},
      {"", "", "1U", ".OPTIONS LIMPTS=5000 ITL5=50000 VNTOL=1U"},
      {"1E-12", "0.001", "1U", ".OPTIONS LIMPTS=5000 ITL5=50000 GMIN=1E-12 RELTOL=0.001 VNTOL=1U"},
  };
  for (const auto& r : rows) {
    SetUp();
    // An unknown type writes no section, so the deck shrinks to the width card, the options card
    // and the error comment.
    ctx().analysis_type = 99;
    // GMIN comes from the fifth setting, while RELTOL and VNTOL come from the transient block,
    // even for a type that writes no transient cards. An empty text leaves its option off the
    // card.
    ctx().settings.settings_list = {"a", "b", "c", "d", r.gmin};
    ctx().circuit.transient_block[3] = r.reltol;
    ctx().circuit.transient_block[6] = r.vntol;
    write_analysis_cards(ctx());
    EXPECT_EQ(lines(), (Lines{".WIDTH OUT=80", r.want, "* ERROR- Unknown Analysis Type."}));
    TearDown();
  }
}

TEST_F(AnalysisDeck, LongOptionsCardIsWrittenWholeFirst) {
  ctx().analysis_type = 0;
  // Long enough that adding RELTOL would take the card past 80 columns, so it folds after GMIN.
  // The continuation must come before the error comment.
  ctx().settings.settings_list = {"", "", "", "", "1.0000000000000000000E-12"};
  ctx().circuit.transient_block[3] = "0.0010000000000000";
  ctx().circuit.transient_block[6] = "1.000000000000E-6";
  write_analysis_cards(ctx());
  EXPECT_EQ(lines(),
            (Lines{".WIDTH OUT=80",
                   ".OPTIONS LIMPTS=5000 ITL5=50000 GMIN=1.0000000000000000000E-12",
                   "+  RELTOL=0.0010000000000000 VNTOL=1.000000000000E-6",
                   "* ERROR- Unknown Analysis Type."}));
}

TEST_F(AnalysisDeck, UnknownTypesWriteOnlyTheErrorComment) {
  // The values just outside the valid range of 1 to 7, and a negative one. The timing set below is
  // usable, so a .TRAN card here would mean that an unknown type had reached the transient
  // section.
  for (int type : {0, 8, -1}) {
    SetUp();
    ctx().analysis_type = type;
    ctx().circuit.transient_block[1] = "1/0";
    write_analysis_cards(ctx());
    EXPECT_EQ(lines(), (Lines{".WIDTH OUT=80", ".OPTIONS LIMPTS=5000 ITL5=50000",
                              "* ERROR- Unknown Analysis Type."}))
        << type;
    TearDown();
  }
}

// Every section and the one temperature card that each analysis type writes.
TEST_F(AnalysisDeck, SectionsAndTemperatureByAnalysisType) {
  struct Row {
    int type;
    Lines cards;  // the .TEMP, .TRAN, .AC and .DC cards in deck order
  };
  // The .TEMP card reveals whose temperature was used, since the transient, AC and DC blocks hold
  // 27, 50 and 75. The transient one wins whenever that section is written, then the AC one, and
  // the DC one is left for type 5. The sections keep the order transient, AC, DC.
  const Row rows[] = {
      {1, {".TEMP 27", ".TRAN  0.01  1 0"}},
      {2, {".TEMP 50", ".AC  DEC  10 10 1E6", ".DC VIN 0V 10 1"}},
      {3, {".TEMP 50", ".AC  DEC  10 10 1E6"}},
      {4, {".TEMP 27", ".TRAN  0.01  1 0", ".AC  DEC  10 10 1E6"}},
      {5, {".TEMP 75", ".DC VIN 0V 10 1"}},
      {6, {".TEMP 27", ".TRAN  0.01  1 0", ".DC VIN 0V 10 1"}},
      {7, {".TEMP 27", ".TRAN  0.01  1 0", ".AC  DEC  10 10 1E6", ".DC VIN 0V 10 1"}},
  };
  for (const auto& r : rows) {
    SetUp();
    ctx().analysis_type = r.type;
    // Inputs for all three analyses are filled in for every type, so a card that is absent is
    // absent because of the type and not for lack of data.
    ctx().inputs.ac_input_source = "VIN";
    ctx().inputs.dc_sweep_source1 = "VIN";
    ctx().circuit.transient_block[1] = "1/0";
    ctx().circuit.transient_block[4] = "27";
    ctx().circuit.ac_block[0] = "1E6/10";
    ctx().circuit.ac_block[8] = "2";
    ctx().circuit.ac_block[9] = "2";
    ctx().circuit.ac_block[10] = "50";
    ctx().circuit.dc_block[3] = "10";
    ctx().circuit.dc_block[4] = "1";
    ctx().circuit.dc_block[7] = "2";
    ctx().circuit.dc_block[9] = "75";
    write_analysis_cards(ctx());
    Lines got = lines();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], ".WIDTH OUT=80");
    EXPECT_EQ(got[1], ".OPTIONS LIMPTS=5000 ITL5=50000");
    Lines cards;
    // Keeps the cards that tell the sections apart. The .PRINT cards drop out because they begin
    // with their own word, and the blank after .AC and .DC makes the match cover the whole card
    // name.
    for (const auto& line : got)
      if (line.starts_with(".TEMP") || line.starts_with(".TRAN") || line.starts_with(".AC ") ||
          line.starts_with(".DC "))
        cards.push_back(line);
    EXPECT_EQ(cards, r.cards) << "type " << r.type;
  }
}

}  // namespace
}  // namespace qlx::exporter

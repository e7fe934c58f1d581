/*
 * Checks how the texts of an old circuit's settings become the settings of the new one. The first
 * test covers the helpers that join, reorder and split single texts. The others fill an
 * OldSettings by index, pass it through fill_settings and look at the curves, masks and option
 * letters that come out.
 */
#include "converter/circuit_writer.h"

#include <gtest/gtest.h>

namespace qlx::converter {
namespace {

TEST(WriterTexts, JoinReorderSplit) {
  EXPECT_EQ(join_texts("10K", "10"), "10K/10");
  EXPECT_EQ(join_texts("", "10"), "10");
  EXPECT_EQ(join_texts("10K", ""), "10K");
  // The first two parts change places and a fourth is dropped. An empty part takes its slash with
  // it, as "/b" gives "b", but an empty middle part leaves "a//c" as it was.
  struct R {
    const char* in;
    const char* out;
  } reorders[] = {{"27", "27"},        {"27/50", "50/27"}, {"1 / 2 / 3", "2/1/3"},
                  {"a/b/c", "b/a/c"},  {"a//c", "a//c"},   {"a", "a"},
                  {"", ""},            {"a/b/c/d", "b/a/c"}, {"/b", "b"},
                  // Only blanks are trimmed: a part of blanks is empty, a tab stays.
                  {"  / 7 ", "7"},     {"\t1 /2", "2/\t1"}, {"   ", ""}};
  for (const R& r : reorders) EXPECT_EQ(reorder(r.in), r.out) << r.in;

  // An unknown letter is not split off: "3 X" stays whole and gets the default V.
  struct L {
    const char* in;
    const char* expression;
    const char* letter;
  } letters[] = {{"1/3 V", "1/3", "V"}, {"5", "5", "V"}, {"2 I", "2", "I"}, {"4/0 P", "4/0", "P"},
                 {"E", "", "E"},        {"", "", "V"},   {"3 X", "3 X", "V"}};
  for (const L& l : letters) {
    auto [e, letter] = split_letter(l.in);
    EXPECT_EQ(e, l.expression) << l.in;
    EXPECT_EQ(letter, l.letter) << l.in;
  }

  // A single range serves both curves; a trailing slash instead makes the second one empty.
  struct G {
    const char* in;
    const char* first;
    const char* second;
  } ranges[] = {{"10/0/5/-5", "10/0", "5/-5"}, {"10/0", "10/0", "10/0"}, {"", "", ""},
                {"1/2/", "1/2", ""}};
  for (const G& g : ranges) {
    auto [a, b] = split_range(g.in);
    EXPECT_EQ(a, g.first) << g.in;
    EXPECT_EQ(b, g.second) << g.in;
  }
}

// The mask has one low bit set for each curve kept, so three curves give 7. Where a pair repeats
// its text over a single range, as "1 V", "1 V" with "10/0", it counts once and the later curves
// move up to close the gap.
TEST(WriterSettings, CurveTableAndMasks) {
  struct Case {
    const char *t3, *t4, *t5, *t6, *t7, *t8;
    int mask;
    std::array<const char*, 4> expressions;
  } cases[] = {
      {"1 V", "2 V", "10/0/5/-5", "3 V", "4 I", "1/0/2/0", 15, {"1", "2", "3", "4"}},
      {"1 V", "1 V", "10/0", "3 V", "4 I", "1/0/2/0", 7, {"1", "3", "4", ""}},
      {"1 V", "1 V", "10/0", "3 V", "3 V", "1/0", 3, {"1", "3", "", ""}},
      {"1 V", "2 V", "10/0", "3 V", "3 V", "1/0", 7, {"1", "2", "3", ""}},
  };
  for (const Case& c : cases) {
    OldSettings old;
    old.third[3] = c.t3;
    old.third[4] = c.t4;
    old.third[5] = c.t5;
    old.third[6] = c.t6;
    old.third[7] = c.t7;
    old.third[8] = c.t8;
    OutputSettings s = fill_settings(old);
    EXPECT_EQ(s.curve_masks, (std::array<int, 4>{0, c.mask, 0, 0})) << c.mask;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(s.curves[i][1], c.expressions[i]) << c.mask << " " << i;
  }
  OldSettings old;
  old.third[5] = "10/0/5/-5";
  old.third[4] = "2 I";
  OutputSettings s = fill_settings(old);
  EXPECT_EQ(s.curves[0][2], "10/0");
  EXPECT_EQ(s.curves[1][2], "5/-5");
  EXPECT_EQ(s.curves[1][0], "I");
}

// After BXY comes F for R, G for L and E for anything else; then "Y" adds J and "1" adds I. In the
// AC letters, "A" puts U in place of V.
TEST(WriterSettings, OptionLetters) {
  struct Case {
    const char *t9, *t12, *o2;
    const char* letters;
  } transient[] = {{"Z", "", "", "BXYE"},    {"R", "Y", "", "BXYFJ"}, {"L", "N", "1", "BXYGI"},
                   {"Q", "", "0", "BXYE"},   {"", "", "X", "BXYE"}};
  for (const Case& c : transient) {
    OldSettings old;
    old.third[9] = c.t9;
    old.third[12] = c.t12;
    old.optional[2] = c.o2;
    EXPECT_EQ(fill_settings(old).transient_letters, c.letters);
  }
  OldSettings old;
  EXPECT_EQ(fill_settings(old).ac_letters, "BEHXYZV");
  old.first[19] = "Y";
  old.first[20] = "Y";
  old.first[21] = "Y";
  old.first[11] = "A";
  EXPECT_EQ(fill_settings(old).ac_letters, "BEHXYZOQTU");
  EXPECT_EQ(fill_settings(old).dc_letters, "BXY");
}

}  // namespace
}  // namespace qlx::converter

/*
 * Checks the text helpers and the 16-bit number reader against tables of expected results.
 * Positions in a text count from 1, which leaves 0 free to mean not found. The last test compares
 * parse_number with wrapped_leading_integer on many generated texts, so the two must keep
 * agreeing.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/leading_number.h"
#include "tests/console/generated_texts.h"

namespace qlx::console {
namespace {

TEST(TextHelpers, MiddleLeftRightFrom) {
  struct Row {
    std::string got, want;
  };
  // A start of 0 or past the end, or a count of 0 or less, gives an empty text. On a count longer
  // than the text, left returns the whole text but right returns nothing.
  const Row rows[] = {
      {middle("ABCDEF", 3, 10), "CDEF"}, {middle("ABCDEF", 0, 2), ""},
      {middle("ABCDEF", 7, 1), ""},      {middle("ABCDEF", 6, 1), "F"},
      {middle("ABCDEF", 2, -1), ""},     {middle("ABCDEF", 2, 0), ""},
      {left("ABCDEF", 2), "AB"},         {left("ABCDEF", 9), "ABCDEF"},
      {right("ABCDEF", 2), "EF"},        {right("ABCDEF", 7), ""},
      {right("ABCDEF", 6), "ABCDEF"},    {from("ABCDEF", 4), "DEF"},
      {from("ABCDEF", 0), ""},           {middle("", 1, 1), ""},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(TextHelpers, TrimsOnlyBlanks) {
  EXPECT_EQ(trim_leading("  A B "), "A B ");
  EXPECT_EQ(trim_trailing("  A B  "), "  A B");
  EXPECT_EQ(trim_trailing("A\t"), "A\t");
  EXPECT_EQ(trim_leading("\tA"), "\tA");
  EXPECT_EQ(trim("   "), "");
}

TEST(TextHelpers, PositionCutRoundAndNumbers) {
  EXPECT_EQ(position("AMP.CIR", "."), 4);
  EXPECT_EQ(position("AMP.CIR", "X"), 0);
  EXPECT_EQ(position("AMP", ""), 1);
  EXPECT_EQ(cut_at_dot("AMP.CIR"), "AMP");
  EXPECT_EQ(cut_at_dot("AMP"), "AMP");
  EXPECT_EQ(round_down(2.7), 2.0);
  EXPECT_EQ(round_down(-2.2), -3.0);
  struct Row {
    const char* text;
    short want;
  };
  // 65537 wraps to 65537 - 65536 = 1, and " 4 5" stops at the blank after the 4.
  const Row rows[] = {{"  12", 12}, {"-7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0},
                      {"32767", 32767}, {"-32768", -32768}, {"65537", 1}, {" 4 5", 4}};
  for (const auto& r : rows) EXPECT_EQ(parse_number(r.text), r.want) << r.text;
}

// parse_number reads what leading_integer_text finds, wrapped to 16 bits: checked on
// every text of up to five characters of blanks, signs, digits and others, and on long
// digit runs that wrap.
TEST(TextHelpers, ParseNumberIsTheLeadingIntegerWrapped) {
  std::vector<std::string> texts = {"", "1234567890123", "-99999999", "  +65536,", "007 8"};
  for (std::string& t : testing::every_text(" +-0379x.", 5)) texts.push_back(std::move(t));
  // ASSERT stops at the first mismatch, so one wrong rule does not print thousands of failures.
  for (const std::string& t : texts)
    ASSERT_EQ(parse_number(t), testing::wrapped_leading_integer(t)) << '"' << t << '"';
}

}  // namespace
}  // namespace qlx::console

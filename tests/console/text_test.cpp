#include "console/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/leading_number.h"

namespace qlx::console {
namespace {

TEST(TextHelpers, MiddleLeftRightFrom) {
  struct Row {
    std::string got, want;
  };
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
  const Row rows[] = {{"  12", 12}, {"-7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0},
                      {"32767", 32767}, {"-32768", -32768}, {"65537", 1}, {" 4 5", 4}};
  for (const auto& r : rows) EXPECT_EQ(parse_number(r.text), r.want) << r.text;
}

// parse_number reads what leading_integer_text finds, wrapped to 16 bits: checked on
// every text of up to five characters of blanks, signs, digits and others, and on long
// digit runs that wrap.
TEST(TextHelpers, ParseNumberIsTheLeadingIntegerWrapped) {
  auto expected = [](std::string_view text) {
    const IntegerText parts = leading_integer_text(text);
    long value = 0;
    for (char c : parts.digits) value = (value * 10 + (c - '0')) % 65536;
    if (parts.negative) value = (65536 - value) % 65536;
    return static_cast<short>(static_cast<unsigned short>(value));
  };
  constexpr std::string_view kAlphabet = " +-0379x.";
  std::vector<std::string> texts = {"", "1234567890123", "-99999999", "  +65536,", "007 8"};
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : shorter)
      for (char c : kAlphabet) longer.push_back(t + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  for (const std::string& t : texts) ASSERT_EQ(parse_number(t), expected(t)) << '"' << t << '"';
}

}  // namespace
}  // namespace qlx::console

/*
 * Checks how deck text is built, from a single number up to the bytes in the file. Values become
 * text with 6 significant digits and an exponent of at least three digits, and are appended behind
 * a label to the run context's line buffer. Folding then cuts that buffer into physical lines of
 * at most 80 characters where a blank allows it, leaving the remainder in the buffer as a "+  "
 * continuation. The last test runs the whole path through an open deck slot and compares the file
 * byte for byte.
 */
#include "exporter/deck_line.h"

#include <gtest/gtest.h>


#include "exporter_fixture.h"

namespace qlx::exporter {
namespace {

TEST(FormatG, DeckNotation) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1e-14f, "1E-014"},     {0.001f, "0.001"},        {2.2e6f, "2.2E+006"},
      {0.0f, "0"},            {1.0f, "1"},              {-1.5f, "-1.5"},
      {100000.0f, "100000"},  {1e6f, "1E+006"},         {123456.7f, "123457"},
      {1234567.0f, "1.23457E+006"}, {0.0001f, "0.0001"}, {0.00001f, "1E-005"},
      {1.1f, "1.1"},          {0.1f, "0.1"},            {-3.25e-5f, "-3.25E-005"},
      {1e30f, "1E+030"},      {1e-30f, "1E-030"},       {4.7e-9f, "4.7E-009"},
      {10.0f, "10"},          {0.5f, "0.5"},            {3.3e38f, "3.3E+038"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_g(c.value), c.text) << c.value;
}

// Values at the edges of the notation, as C's printf("%G") writes them: rounding to 6
// digits may carry into a new exponent (and so into exponent form), exact binary ties
// round to even, the fixed/exponent switch lies at 1E-5 and 1E+6, and a negative zero
// keeps its sign.
TEST(FormatG, RoundingAndNotationBoundaries) {
  struct Case {
    float value;
    const char* text;
  };
  // The form is chosen after rounding: 999999.5 rounds up to 1E+006, while 999999.4 stays fixed as
  // 999999. For ties the sixth digit decides: 123456.5 keeps its even 6, 123457.5 goes up to
  // 123458.
  const Case cases[] = {
      {999999.5f, "1E+006"},          {999999.4f, "999999"},         {999999.0f, "999999"},
      {9999995.0f, "1E+007"},         {123456.5f, "123456"},         {123457.5f, "123458"},
      {1234565.0f, "1.23456E+006"},   {0.0001f, "0.0001"},           {9.99999e-5f, "9.99999E-005"},
      {0.000099999995f, "0.0001"},    {1e-5f, "1E-005"},             {-0.0f, "-0"},
      {1e38f, "1E+038"},              {1e-38f, "1E-038"},            {1e-45f, "1.4013E-045"},
      {0.000123456789f, "0.000123457"}, {123456789.0f, "1.23457E+008"}, {-1e-10f, "-1E-010"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_g(c.value), c.text) << c.value;
  // Doubles reach three-digit exponents of their own.
  EXPECT_EQ(format_g(1e-300), "1E-300");
  EXPECT_EQ(format_g(2.5e150), "2.5E+150");
}

TEST(AppendValue, LabelThenValue) {
  RunContext ctx;
  ctx.line_buffer = "R1 1 2";
  // The label is appended exactly as given, so the caller supplies the separating blank.
  append_value(ctx, " ", 1000.0f);
  append_value(ctx, " IS=", 1e-14f);
  EXPECT_EQ(ctx.line_buffer, "R1 1 2 1000 IS=1E-014");
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(FoldLine, Cases) {
  struct Case {
    std::string name;
    std::string buffer;
    std::string line;
    std::string rest;
  };
  std::string x80 = repeat('x', 80);
  std::string a40 = repeat('a', 40);
  std::string b40 = repeat('b', 40);
  std::string long_word = repeat('w', 90);
  // Positions count from 0, and only a blank at 1 to 79 can be a fold point. In the last case the
  // blank at 2 would leave "+  " plus the same 90 characters, so folding again and again would
  // never end.
  const Case cases[] = {
      {"empty", "", "", ""},
      {"exactly 80", x80, x80, ""},
      {"81 with blank at 40", a40 + " " + b40, a40, "+  " + b40},
      {"last blank before 80 wins", repeat('a', 10) + " " + repeat('b', 60) + " " + repeat('c', 20),
       repeat('a', 10) + " " + repeat('b', 60), "+  " + repeat('c', 20)},
      {"blank at 80 is not a fold point", repeat('a', 40) + " " + repeat('b', 39) + " " + "cc",
       repeat('a', 40), "+  " + repeat('b', 39) + " cc"},
      {"blank at 79 folds", repeat('a', 79) + " " + "cc", repeat('a', 79), "+  cc"},
      {"no blank: written whole", long_word, long_word, ""},
      {"blank at 0 only: written whole", " " + long_word, " " + long_word, ""},
      {"fold that would not shorten: whole", "+  " + long_word, "+  " + long_word, ""},
  };
  for (const Case& c : cases) {
    // fold_line changes its argument to the remainder, so each const case is copied first.
    std::string buffer = c.buffer;
    EXPECT_EQ(fold_line(buffer), c.line) << c.name;
    EXPECT_EQ(buffer, c.rest) << c.name;
  }
}

TEST(WriteLine, FoldsIntoContinuationLinesWithCrLf) {
  TempDir dir;
  RunContext ctx;
  ctx.deck_path = (dir.path() / "OUT.TR").string();
  ASSERT_EQ(ctx.slots.open_for_writing(ctx.deck_path, console::kDeckSlot), 0);
  std::string a = repeat('a', 40), b = repeat('b', 40), c = repeat('c', 40);
  // 122 characters: the first fold falls at 40, since the next blank is at 81. The remainder has
  // 84 and folds once more, at 43.
  ctx.line_buffer = a + " " + b + " " + c;
  // Any nonzero value works here; it makes the check for 0 below meaningful.
  ctx.io_error = 55;
  write_line(ctx);
  EXPECT_EQ(ctx.io_error, 0) << "the writer clears the flag";
  EXPECT_EQ(ctx.line_buffer, "+  " + b + " " + c);
  // Unlike write_line, which writes one physical line, this continues until the buffer is empty.
  write_whole_line(ctx);
  EXPECT_TRUE(ctx.line_buffer.empty());
  write_text_line(ctx, "");
  // 87 characters, expected whole: folding at the blank after "*" would leave 3 + 85 = 88, longer
  // than before.
  write_text_line(ctx, "* " + repeat('z', 85));
  ASSERT_TRUE(ctx.slots.close(console::kDeckSlot));
  EXPECT_FALSE(ctx.deck_write_failed);
  EXPECT_EQ(read_file(dir.path() / "OUT.TR"),
            a + "\r\n+  " + b + "\r\n+  " + c + "\r\n\r\n* " + repeat('z', 85) + "\r\n");
}

}  // namespace
}  // namespace qlx::exporter

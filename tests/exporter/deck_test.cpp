#include "exporter/deck.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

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

// The deck's notation as std::to_chars writes printf's %g with 6 digits, the exponent
// padded to three digits: the form the fast writer must match byte for byte.
std::string reference_g(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  std::string form(text, error == std::errc() ? static_cast<std::size_t>(end - text) : 0);
  const std::size_t e = form.find('e');
  if (e == std::string::npos) return form;
  std::string digits = form.substr(e + 2);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return form.substr(0, e) + "E" + form[e + 1] + digits;
}

std::string written_g(double value) {
  char text[kGTextSize];
  return std::string(text, g_text(value, text));
}

// Every float written through the float-to-double path and doubles of every magnitude,
// compared with the reference: floats spread over all bit patterns (both signs, the
// subnormals included), values next to every rounding tie and power of ten, exact ties
// of seven and more digits, and random doubles.
TEST(FormatG, MatchesTheReferenceOverGeneratedValues) {
  std::vector<double> values;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 1021) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::isfinite(f)) values.push_back(static_cast<double>(f));
  }
  auto near = [&](double v) {
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(std::nextafter(v, 1e308));
    const auto f = static_cast<float>(v);
    values.push_back(static_cast<double>(f));
    values.push_back(static_cast<double>(std::nextafter(f, 0.0f)));
    values.push_back(static_cast<double>(std::nextafter(f, 3e38f)));
  };
  for (int x = -320; x <= 308; ++x) {
    const double power = std::pow(10.0, x);
    near(power);
    near(power * 9.999995);
    near(power * 9.999994999);
    near(power * 1.000005);
    near(power * 0.99999949999);
  }
  std::mt19937_64 random(20);
  // Ties: 6 digits and a 5 (or a 50, 500, ...) after them, exact in binary.
  for (int i = 0; i < 200000; ++i) {
    const auto q = static_cast<double>(100000 + random() % 900000);
    double tie = q * 10.0 + 5.0;
    for (int k = 0; k < 8; ++k, tie *= 10.0) near(tie);
  }
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 300000; ++i) {
    const double v = mantissa(random) * std::pow(10.0, exponent(random));
    near(i % 2 == 0 ? v : -v);
    values.push_back(std::bit_cast<double>(random()));
  }
  values.push_back(std::numeric_limits<double>::denorm_min());
  values.push_back(std::numeric_limits<double>::max());
  values.push_back(std::numeric_limits<double>::min());
  int mismatches = 0;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    const std::string expected = reference_g(v);
    const std::string written = written_g(v);
    if (written != expected && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << v << ": " << written << " where the reference writes " << expected;
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
}

TEST(AppendValue, LabelThenValue) {
  Deck deck;
  deck.line_buffer = "R1 1 2";
  deck.append_value(" ", 1000.0f);
  deck.append_value(" IS=", 1e-14f);
  EXPECT_EQ(deck.line_buffer, "R1 1 2 1000 IS=1E-014");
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
    std::string buffer = c.buffer;
    EXPECT_EQ(fold_line(buffer), c.line) << c.name;
    EXPECT_EQ(buffer, c.rest) << c.name;
  }
}

TEST(WriteLine, FoldsIntoContinuationLinesWithCrLf) {
  TempDir dir;
  Deck deck;
  ASSERT_TRUE(deck.open((dir.path() / "OUT.TR").string()).is_ok());
  std::string a = repeat('a', 40), b = repeat('b', 40), c = repeat('c', 40);
  deck.line_buffer = a + " " + b + " " + c;
  deck.write_line();
  EXPECT_EQ(deck.line_buffer, "+  " + b + " " + c);
  deck.write_whole_line();
  EXPECT_TRUE(deck.line_buffer.empty());
  deck.write_text_line("");
  deck.write_text_line("* " + repeat('z', 85));
  deck.close();
  EXPECT_FALSE(deck.failed_file());
  EXPECT_EQ(read_file(dir.path() / "OUT.TR"),
            a + "\r\n+  " + b + "\r\n+  " + c + "\r\n\r\n* " + repeat('z', 85) + "\r\n");
}

// Lines and recorded bytes reach the file in the order written, whole, whatever their
// sizes against the deck's output buffer: short lines across its ends, a recorded piece
// that fills what is left, one larger than the whole buffer, and a line larger than it.
// The record gets the lines and not the recorded bytes.
TEST(WriteLine, LinesAndRecordedBytesKeepTheirOrderAcrossBufferEnds) {
  TempDir dir;
  Deck deck;
  ASSERT_TRUE(deck.open((dir.path() / "OUT.TR").string()).is_ok());
  std::string expected;
  std::string record;
  std::string recorded_lines;
  deck.record_lines(&record);
  const std::size_t sizes[] = {1, 63, 4095, 4096, 65533, 65536, 65537, 200000};
  int n = 0;
  for (std::size_t size : sizes) {
    for (int k = 0; k < 300; ++k) {
      const std::string line = "L" + std::to_string(n++) + std::string(static_cast<std::size_t>(k % 70), 'x');
      deck.write_text_line(line);
      expected += line + "\r\n";
      recorded_lines += line + "\r\n";
    }
    const std::string piece(size, static_cast<char>('a' + size % 26));
    deck.write_recorded(piece);
    expected += piece;
  }
  const std::string long_line(70000, 'y');  // no blank to fold at: one physical line
  deck.write_text_line(long_line);
  expected += long_line + "\r\n";
  recorded_lines += long_line + "\r\n";
  deck.write_text_line("end");
  expected += "end\r\n";
  recorded_lines += "end\r\n";
  deck.record_lines(nullptr);
  deck.close();
  EXPECT_FALSE(deck.failed_file());
  EXPECT_TRUE(read_file(dir.path() / "OUT.TR") == expected);
  EXPECT_TRUE(record == recorded_lines);
}

// A line put together in a LineText and written by the deck: a line that fits goes
// straight to the output, any other the way the line buffer's lines go (folded, kept
// whole past the LineText's own buffer, made UTF-8), in order across the ends of the
// output buffer and into the record. The pass learns that the line was written.
TEST(WriteLineText, WritesEveryLineAsTheLineBufferWould) {
  TempDir dir;
  Deck deck;
  ASSERT_TRUE(deck.open((dir.path() / "OUT.TR").string()).is_ok());
  std::string expected;
  std::string record;
  auto write = [&](std::string_view text) {
    deck.start_element_line();
    EXPECT_FALSE(deck.element_line_written());
    LineText line(deck.line_buffer);
    line.add(text);
    deck.write_line_text(line);
    EXPECT_TRUE(deck.element_line_written());
    EXPECT_TRUE(deck.line_buffer.empty());
  };
  const std::string a = repeat('a', 50), b = repeat('b', 40);
  const std::string cases[][2] = {
      {"", "\r\n"},
      {repeat('r', 80), repeat('r', 80) + "\r\n"},
      {a + " " + b, a + "\r\n+  " + b + "\r\n"},
      {repeat('s', LineText::kCapacity + 4), repeat('s', LineText::kCapacity + 4) + "\r\n"},
  };
  deck.record_lines(&record);
  // Enough lines that some meet the end of the 64 KB output buffer.
  for (int k = 0; k < 500; ++k) {
    for (const auto& [text, bytes] : cases) {
      write(text);
      expected += bytes;
    }
  }
  deck.record_lines(nullptr);
  EXPECT_TRUE(record == expected);
  deck.set_line_form({.utf8_text = true});
  write("R\x81 1 0 5");
  expected += "R\xC3\xBC 1 0 5\r\n";
  deck.close();
  EXPECT_FALSE(deck.failed_file());
  EXPECT_TRUE(read_file(dir.path() / "OUT.TR") == expected);
}

// The deck's failure state: a failed write names the deck and wins over a library
// file that failed before it; of several library files the first is named.
TEST(DeckFailure, FirstLibraryFileUnlessAWriteFailed) {
  TempDir dir;
  Deck deck;
  ASSERT_TRUE(deck.open((dir.path() / "OUT.TR").string()).is_ok());
  deck.library_failed("A.DIO");
  deck.library_failed("B.BJT");
  EXPECT_EQ(deck.failed_file(), "A.DIO");
  deck.close();
  EXPECT_EQ(deck.failed_file(), "A.DIO");

  ASSERT_TRUE(deck.open("/dev/full").is_ok());
  EXPECT_FALSE(deck.failed_file()) << "a new deck starts without failure";
  deck.library_failed("A.DIO");
  for (int i = 0; i < 2000 && !deck.write_failed(); ++i) deck.write_text_line(std::string(70, 'x'));
  deck.close();
  EXPECT_TRUE(deck.write_failed());
  EXPECT_EQ(deck.failed_file(), "/dev/full");

  EXPECT_EQ(deck.open((dir.path() / "NO" / "SUCH.TR").string()).file(), (dir.path() / "NO" / "SUCH.TR").string());
}

}  // namespace
}  // namespace qlx::exporter

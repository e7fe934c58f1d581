#include "converter/old_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "platform/files.h"

namespace qlx::converter {
namespace {

// One read: 'T' text, 'N' number; the expected field (text or number) or failure.
struct Read {
  char what;
  std::string text;
  int number = 0;
  FieldStatus status = FieldStatus::kOk;
};

struct FieldCase {
  const char* name;
  std::string input;  // raw bytes, line ends as on disk
  std::vector<Read> reads;
};

TEST(OldFields, FieldSyntaxTable) {
  const std::vector<FieldCase> cases = {
      {"unquoted text keeps inner and trailing blanks",
       "  10K, 1 % ,x\r\n", {{'T', "10K"}, {'T', "1 % "}, {'T', "x"}}},
      {"quoted text holds a comma", "\"10K, 1%\",5\r\n", {{'T', "10K, 1%"}, {'N', "", 5}}},
      {"text after the closing quote is dropped", "\"AB\"CD,E\r\n", {{'T', "AB"}, {'T', "E"}}},
      {"unclosed quote ends at the line end", "\"AB,C\r\nD\r\n", {{'T', "AB,C"}, {'T', "D"}}},
      {"numbers end at comma, blank or line end", "1,2 3\r\n-4\r\n",
       {{'N', "", 1}, {'N', "", 2}, {'N', "", 3}, {'N', "", -4}}},
      {"blanks before the comma belong to the separator", " 7  ,8\r\n",
       {{'N', "", 7}, {'N', "", 8}}},
      {"one field per line or all on one line", "A\r\n1\r\nB,2\r\n",
       {{'T', "A"}, {'N', "", 1}, {'T', "B"}, {'N', "", 2}}},
      {"a lone CR ends a line, a lone LF too", "A\rB\nC", {{'T', "A"}, {'T', "B"}, {'T', "C"}}},
      {"empty text between commas", ",,X", {{'T', ""}, {'T', ""}, {'T', "X"}}},
      {"empty quoted texts", "\"\",\"\"\r\n\"\"X,Y,\"\"", {{'T', ""}, {'T', ""}, {'T', ""}, {'T', "Y"}, {'T', ""}}},
      {"range ends", "-32768,32767,+5", {{'N', "", -32768}, {'N', "", 32767}, {'N', "", 5}}},
      {"number out of range", "32768", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"number below the range", "-32769", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"digits far past any integer", "123456789012345678901234567890",
       {{'N', "", 0, FieldStatus::kMalformed}}},
      {"leading zeros", "-0032768,00032767", {{'N', "", -32768}, {'N', "", 32767}}},
      {"a tab is no blank", "12\t,3", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"bytes above 127 in a number", "1\xB2", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"number not decimal", "12AB,3", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"empty number", ",3", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"lone sign", "-,3", {{'N', "", 0, FieldStatus::kMalformed}}},
      {"end of file", "5", {{'N', "", 5}, {'N', "", 0, FieldStatus::kEnd}}},
      {"end of file for a text", "A\r\n", {{'T', "A"}, {'T', "", 0, FieldStatus::kEnd}}},
      {"Ctrl-Z ends the file", "A\x1a,B", {{'T', "A"}, {'T', "", 0, FieldStatus::kEnd}}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader takes the bytes as on disk, or with the line ends already uniform.
    for (const std::string& input : {c.input, platform::normalize_text(c.input)}) {
      OldFieldReader reader(input);
      for (const Read& r : c.reads) {
        if (r.what == 'T') {
          std::string t = "junk";
          EXPECT_EQ(reader.read_text(t), r.status);
          if (r.status == FieldStatus::kOk) {
            EXPECT_EQ(t, r.text);
          }
        } else {
          std::int16_t n = 99;
          EXPECT_EQ(reader.read_number(n), r.status);
          if (r.status == FieldStatus::kOk) {
            EXPECT_EQ(n, r.number);
          }
        }
      }
    }
  }
}

// The reader applies the line-end rule of platform::read_text_file as it reads: any
// text, read as on disk, gives the fields, records, failures and line numbers that the
// same text gives with its line ends made uniform first. The texts are made of pieces
// that meet at every kind of line end and field boundary. A record read at once gives
// what its five fields read one by one give.
TEST(OldFields, RawLineEndsReadAsUniformOnes) {
  const std::vector<std::string> pieces = {
      "\r\n", "\r", "\n", "\r\r\n", "\n\r", ",", " ", "\"", "\"\"", "\"A,B\"x", "\"Q1\",", "12", "-7", "+3",
      "32767", "99999", "1430", "0", "AB", "\x1a", std::string(1, '\0'), "\t"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string raw;
    const unsigned count = 1 + next() % 12;
    for (unsigned k = 0; k < count; ++k) raw += pieces[next() % pieces.size()];
    SCOPED_TRACE(::testing::Message() << "text \"" << raw << "\"");
    OldFieldReader on_disk(raw);
    OldFieldReader uniform(platform::normalize_text(raw));
    OldFieldReader by_field(raw);
    const unsigned reads = next();
    for (int k = 0; k < 8; ++k) {
      const unsigned what = (reads >> (2 * k)) & 3;
      if (what == 0) {
        std::string a, b, c;
        ASSERT_EQ(on_disk.read_text(a), uniform.read_text(b));
        ASSERT_EQ(a, b);
        by_field.read_text(c);
      } else if (what == 1) {
        OldRecord a, b;
        const FieldStatus status = on_disk.read_record(a);
        ASSERT_EQ(status, uniform.read_record(b));
        ASSERT_EQ(a.text, b.text);
        ASSERT_EQ(std::vector<int>({a.code, a.nodes_a, a.nodes_b, a.position}),
                  std::vector<int>({b.code, b.nodes_a, b.nodes_b, b.position}));
        std::string text;
        std::array<std::int16_t, 4> numbers{};
        FieldStatus by_fields = by_field.read_text(text);
        for (std::size_t f = 0; f < numbers.size() && by_fields == FieldStatus::kOk; ++f) {
          by_fields = by_field.read_number(numbers[f]);
        }
        ASSERT_EQ(by_fields, status);
        if (status == FieldStatus::kOk) {
          ASSERT_EQ(text, a.text);
          ASSERT_EQ(std::vector<int>(numbers.begin(), numbers.end()),
                    std::vector<int>({a.code, a.nodes_a, a.nodes_b, a.position}));
        }
      } else {
        std::int16_t a = 1, b = 2, c = 3;
        ASSERT_EQ(on_disk.read_number(a), uniform.read_number(b));
        ASSERT_EQ(a, b);
        by_field.read_number(c);
      }
      ASSERT_EQ(on_disk.error(), uniform.error());
      ASSERT_EQ(on_disk.error(), by_field.error());
    }
  }
}

// A number field that starts with a blank is always read by the full rule: every
// other start must give the same value, status, message and next field, whatever its
// digits, sign, length and separator.
TEST(OldFields, PlainNumbersReadAsByTheFullRule) {
  std::vector<std::string> fields;
  for (int v = -40000; v <= 40000; ++v) fields.push_back(std::to_string(v));
  for (const char* f : {"0", "-0", "00", "007", "-00032768", "000032767", "99999", "100000", "-", "",
                        "1A", "12:", "1/", "1?", "1\xFA", "\xFA" "1", "1\xB9", "+12", "1 ", "1\t", "3276\x80", "12345678", "123456789"}) {
    fields.push_back(f);
  }
  const char* separators[] = {",", "\n", "\r\n", "\r", " ,", "", "X", "\x1a"};
  // A field near the text's end and one with more text after it.
  const char* tails[] = {"7\n", "7,1234567,89\n"};
  for (const std::string& f : fields) {
    for (const std::string separator : separators) {
      for (const std::string tail : tails) {
        const std::string text = f + separator + tail;
        OldFieldReader plain(text);
        OldFieldReader by_rule(" " + text);
        std::int16_t a = 1, b = 2;
        ASSERT_EQ(plain.read_number(a), by_rule.read_number(b)) << text;
        ASSERT_EQ(a, b) << text;
        ASSERT_EQ(plain.error(), by_rule.error()) << text;
        std::int16_t next_a = 1, next_b = 2;
        ASSERT_EQ(plain.read_number(next_a), by_rule.read_number(next_b)) << text;
        ASSERT_EQ(next_a, next_b) << text;
      }
    }
  }
}

TEST(OldFields, ErrorsSayWhatAndWhere) {
  OldFieldReader reader(platform::normalize_text("1\r\n2\r\nX7\r\n"));
  std::int16_t n = 0;
  ASSERT_EQ(reader.read_number(n), FieldStatus::kOk);
  ASSERT_EQ(reader.read_number(n), FieldStatus::kOk);
  ASSERT_EQ(reader.read_number(n), FieldStatus::kMalformed);
  EXPECT_EQ(reader.error(), "malformed number \"X7\" at line 3");
  ASSERT_EQ(reader.read_number(n), FieldStatus::kEnd);
  EXPECT_EQ(reader.error(), "premature end of file at line 4");
}

}  // namespace
}  // namespace qlx::converter

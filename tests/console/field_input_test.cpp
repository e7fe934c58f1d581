#include "console/field_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"

namespace qlx::console {
namespace {

// Every field of a reader with its result, up to and including two reads past the end.
std::vector<std::pair<std::string, int>> all_fields(TextReader& reader) {
  std::vector<std::pair<std::string, int>> out;
  for (int past_end = 0; past_end < 2;) {
    std::string field = "stale";
    int result = reader.read_field(field);
    out.emplace_back(field, result);
    if (result == -1) ++past_end;
  }
  return out;
}

TEST(TextReader, SameFieldsWhateverTheLineEnds) {
  const std::vector<std::pair<std::string, int>> want = {
      {"A", 0}, {"", 0}, {"B", 0}, {" 12", 0}, {"last", 0}, {"", -1}, {"", -1}};
  const char* raws[] = {
      "A,,B\r\n 12,last\r\n",  // DOS
      "A,,B\n 12,last\n",      // Linux
      "A,,B\r 12,last\r",      // lone CR
      "A,,B\r\n 12,last",      // no final line end: the last field still comes
      ("A,,B\n 12,last\r\n\x1a" "junk,after,ctrl-z"),  // one text: the hex escape ends at the literal
  };
  for (const char* raw : raws) {
    TextReader reader(platform::normalize_text(raw));
    EXPECT_EQ(all_fields(reader), want) << raw;
  }
}

TEST(TextReader, LinesKeepCommasAndQuotesAreOrdinary) {
  TextReader reader(platform::normalize_text("\"A,B\",C\r\n\r\nx"));
  std::string s;
  EXPECT_EQ(reader.read_field(s), 0);
  EXPECT_EQ(s, "\"A");
  EXPECT_EQ(reader.read_line(s), 0);
  EXPECT_EQ(s, "B\",C");
  EXPECT_EQ(reader.read_line(s), 0);  // an empty line is read, not the end
  EXPECT_EQ(s, "");
  EXPECT_EQ(reader.read_line(s), 0);
  EXPECT_EQ(s, "x");
  EXPECT_TRUE(reader.at_end());
  EXPECT_EQ(reader.read_line(s), -1);
  EXPECT_EQ(s, "");
}

TEST(TextReader, NumbersAndSkipsAndReadingPastTheEnd) {
  TextReader reader(platform::normalize_text("  -12,skip,7x,abc\r\n"));
  short n = 99;
  EXPECT_EQ(reader.read_number(n), 0);
  EXPECT_EQ(n, -12);
  EXPECT_EQ(reader.skip_field(), 0);
  EXPECT_EQ(reader.read_number(n), 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(reader.read_number(n), 0);
  EXPECT_EQ(n, 0);
  for (int i = 0; i < 3; ++i) {
    n = 99;
    EXPECT_EQ(reader.read_number(n), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(reader.skip_field(), -1);
  }
  TextReader empty;
  std::string s = "stale";
  EXPECT_EQ(empty.read_field(s), -1);
  EXPECT_EQ(s, "");
}

}  // namespace
}  // namespace qlx::console

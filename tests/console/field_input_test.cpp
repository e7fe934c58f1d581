#include "console/field_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "tests/console/generated_texts.h"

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
    TextReader as_held(raw);
    EXPECT_EQ(all_fields(as_held), want) << raw;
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

// The reader's fields as their definitions give them: the text up to the next separator
// is cut out and passed with its separator, and a number is the leading integer of that
// text wrapped to 16 bits.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string text) : text_(std::move(text)) {}
  int read_field(std::string& d) { return take(d, true); }
  int read_line(std::string& d) { return take(d, false); }
  int read_number(short& n) {
    std::string field;
    const int result = take(field, true);
    n = testing::wrapped_leading_integer(field);
    return result;
  }
  int skip_field() {
    std::string field;
    return take(field, true);
  }
  bool at_end() const { return pos_ >= text_.size(); }
  std::size_t chars_left() const { return text_.size() - pos_; }

 private:
  int take(std::string& d, bool commas_end) {
    d.clear();
    if (at_end()) return -1;
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '\n' && (!commas_end || text_[end] != ',')) ++end;
    d = text_.substr(pos_, end - pos_);
    pos_ = end < text_.size() ? end + 1 : end;
    return 0;
  }
  std::string text_;
  std::size_t pos_ = 0;
};

// Reads both readers to their end (and twice past it) by the same random sequence of
// the four reads: each read gives the same in both, and with `same_rest` leaves as much
// to read.
template <typename Reference>
void expect_same_reads(TextReader& reader, Reference& reference, std::mt19937& random, const std::string& text,
                       bool same_rest) {
  for (int past_end = 0; past_end < 2;) {
    std::string got = "stale";
    std::string want = "stale";
    short got_n = 99;
    short want_n = 99;
    int got_result = 0;
    int want_result = 0;
    const unsigned op = random() % 4;
    switch (op) {
      case 0: got_result = reader.read_field(got), want_result = reference.read_field(want); break;
      case 1: got_result = reader.read_line(got), want_result = reference.read_line(want); break;
      case 2: got_result = reader.read_number(got_n), want_result = reference.read_number(want_n); break;
      default: got_result = reader.skip_field(), want_result = reference.skip_field(); break;
    }
    ASSERT_EQ(got_result, want_result) << "op " << op << " of \"" << text << '"';
    ASSERT_EQ(got, want) << "op " << op << " of \"" << text << '"';
    ASSERT_EQ(got_n, want_n) << "op " << op << " of \"" << text << '"';
    ASSERT_EQ(reader.at_end(), reference.at_end()) << "op " << op << " of \"" << text << '"';
    if (same_rest) {
      ASSERT_EQ(reader.chars_left(), reference.chars_left());
    }
    if (got_result == -1) ++past_end;
  }
}

// Every text of up to five characters of blanks, signs, digits, separators, a NUL and
// others, and longer ones with digit runs that wrap, read by random sequences of the
// four reads: each read gives what the reference gives, and leaves as much to read.
TEST(TextReader, ReadsAsTheFieldDefinitionsOnGeneratedTexts) {
  constexpr std::string_view kAlphabet("  -+09,\nx\0", 10);
  std::vector<std::string> texts = {"123456789012,-99999999\n 65537x,\n", " +7 8,\n\n-,+,", std::string("1\0" "2,3", 5)};
  for (std::string& t : testing::every_text(kAlphabet, 5)) texts.push_back(std::move(t));
  std::mt19937 random(20);
  for (const std::string& text : texts) {
    for (int sequence = 0; sequence < 3; ++sequence) {
      TextReader reader(text);
      ReferenceReader reference(text);
      expect_same_reads(reader, reference, random, text, true);
      if (HasFatalFailure()) return;
    }
  }
}

// A text read as a file holds it reads as the same text with its line ends made
// uniform first: every text of up to five characters of CRs, LFs, a Ctrl-Z and field
// characters, by random sequences of the reads.
TEST(TextReader, ReadsTheLineEndsAsHeldAsWhenMadeUniform) {
  constexpr std::string_view kAlphabet("\r\n\x1a,1 x", 7);
  std::mt19937 random(25);
  for (const std::string& text : testing::every_text(kAlphabet, 5)) {
    for (int sequence = 0; sequence < 2; ++sequence) {
      TextReader as_held(text);
      TextReader uniform(platform::normalize_text(text));
      expect_same_reads(as_held, uniform, random, text, false);
      if (HasFatalFailure()) return;
    }
  }
}

platform::FileBytes bytes_of(const std::string& text) {
  platform::FileBytes bytes;
  bytes.data = std::make_unique<char[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), bytes.data.get());
  bytes.size = text.size();
  return bytes;
}

// A text given as a file's bytes reads as the same text given as a string, also after
// the reader is moved in the middle of it or a string's reader is padded there (a file's
// reader padded again is left as it is), and both texts end at a Ctrl-Z and are
// followed by the padding's line ends: every text of up to five characters of CRs,
// LFs, a Ctrl-Z and field characters.
TEST(TextReader, FileBytesReadAsTheSameTextAndArePadded) {
  constexpr std::string_view kAlphabet("\r\n\x1a,1 x", 7);
  std::mt19937 random(27);
  for (const std::string& text : testing::every_text(kAlphabet, 5)) {
    const std::string kept = text.substr(0, text.find('\x1a'));
    TextReader from_string(text);
    TextReader from_bytes(bytes_of(text));
    std::string field;
    from_string.read_field(field);
    from_bytes.read_field(field);
    TextReader moved(std::move(from_bytes));
    moved.pad();
    from_string.pad();
    TextReader moved_string(std::move(from_string));
    ASSERT_EQ(moved.text(), kept) << text;
    ASSERT_EQ(moved_string.text(), kept) << text;
    for (const TextReader* reader : {&moved, &moved_string}) {
      ASSERT_EQ(std::string_view(reader->text().data() + kept.size(), TextReader::kPadding),
                std::string(TextReader::kPadding, '\n'))
          << text;
    }
    expect_same_reads(moved, moved_string, random, text, true);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace qlx::console

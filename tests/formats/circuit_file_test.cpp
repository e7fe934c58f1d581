// The circuit file layout: what the writer writes, the reader reads back, and every
// golden circuit file of the converter reads and writes back byte for byte.
#include "formats/circuit_file.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace qlx::formats {
namespace {

namespace fs = std::filesystem;

std::vector<int> nodes_of(const CircuitFile& file, std::size_t record) {
  const std::span<const std::int16_t> nodes = file.nodes(file.components[record]);
  return std::vector<int>(nodes.begin(), nodes.end());
}

CircuitRead read_text(const std::string& text, CircuitPart part, const CircuitReadLimits& limits = {}) {
  console::TextReader in(platform::normalize_text(text));
  return read_circuit_file(in, part, limits);
}

TEST(CircuitFile, WrittenRecordsReadBack) {
  CircuitFile file;
  file.library_name = "STD";
  file.add_component("RESISTOR", 54, 30, 1, 1, std::vector<int>{3, 7}, "10K, 1%");
  file.add_component("SHORT6", 24, 18, 3, kNoPins, {}, "");
  file.labels.push_back({-6, 12, -1, "OUT, A"});
  file.blocks = {std::vector<std::string>{"", "1M/0/1U"}, {"1K/10"}, {"NONE", "NONE"}};
  file.option_letters = {"BXYE", "BEHXYZV", "BXY"};
  file.curve_table = {{"V", "I"}, {"2", "1/0"}};
  file.curve_masks = {0, 3};
  file.analysis_rows = {{"D", "5"}, {"D", ""}, {"D", "x"}};
  file.spare = {"", ""};

  const std::string text = circuit_file_text(file);
  // Number lines and the two record forms, exactly.
  EXPECT_NE(text.find("\r\n 2 \r\nRESISTOR\r\n54,30,1,1,3,7,10K, 1%\r\nSHORT6\r\n24,18,3,-1,\r\n 0 \r\n 1 \r\n"
                      "-6 , 12 ,-1 ,OUT, A\r\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("\r\n0,0,0,0\r\n\r\n"));

  const CircuitRead read = read_text(text, CircuitPart::kWhole);
  const CircuitFile& back = read.file;
  EXPECT_EQ(back.library_name, "STD");
  ASSERT_EQ(back.components.size(), 2u);
  EXPECT_EQ(back.kind_name(back.components[0]), "RESISTOR");
  EXPECT_EQ(nodes_of(back, 0), (std::vector<int>{3, 7}));
  EXPECT_EQ(back.text(back.components[0]), "10K, 1%");
  EXPECT_EQ(back.kind_name(back.components[1]), "SHORT6");
  EXPECT_EQ(nodes_of(back, 1), std::vector<int>{});
  EXPECT_EQ(back.text(back.components[1]), "");
  EXPECT_EQ(back.components[1].last_pin, kNoPins);
  ASSERT_EQ(back.labels.size(), 1u);
  EXPECT_EQ(back.labels[0].x, -6);
  EXPECT_EQ(back.labels[0].node, -1);
  EXPECT_EQ(back.labels[0].text, "OUT, A");
  EXPECT_EQ(back.blocks, file.blocks);
  EXPECT_EQ(back.option_letters, file.option_letters);
  EXPECT_EQ(back.curve_table, file.curve_table);
  EXPECT_EQ(back.curve_masks, file.curve_masks);
  EXPECT_EQ(back.analysis_rows, file.analysis_rows);
  EXPECT_EQ(back.spare, file.spare);
  EXPECT_EQ(circuit_file_text(back), text);

  // A subcircuit is read to its labels only.
  const CircuitRead head = read_text(text, CircuitPart::kComponents);
  EXPECT_EQ(head.file.labels.size(), 1u);
  EXPECT_TRUE(head.file.blocks[kTransientBlock].empty());
}

// Numbers are written by the writer's own digit code: every int a field can hold near
// the digit-count steps, and the extremes, give the text std::to_chars gives, in both
// forms (a number line and a record field).
TEST(CircuitFile, NumbersAreWrittenAsToCharsWritesThem) {
  std::vector<int> values;
  for (int n = -100000; n <= 100000; ++n) values.push_back(n);
  for (int step : {1000000, 10000000, 100000000, 1000000000}) {
    for (int d = -2; d <= 2; ++d) values.insert(values.end(), {step + d, -step + d});
  }
  values.insert(values.end(), {std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1,
                               std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 1});
  CircuitFileWriter out;
  for (int n : values) {
    char digits[16];
    const std::string expected(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    ASSERT_EQ(circuit_number_form(n), (n >= 0 ? " " : "") + expected + " ") << n;
    out.start("");
    out.component("K", n, 0, 0, 0, std::vector<int>{n}, "");
    const std::string_view text = out.text();
    ASSERT_TRUE(text.ends_with("K\r\n" + expected + ",0,0,0," + expected + ",\r\n")) << n;
  }
  // The orientation and the last pin are written together from a table within the
  // codes and pin counts of the shapes, and one by one outside them.
  auto digits = [](int n) {
    char text[16];
    return std::string(text, std::to_chars(text, text + sizeof text, n).ptr);
  };
  for (int r = -3; r <= 10; ++r) {
    for (int last = -3; last <= 10; ++last) {
      out.start("");
      out.component("K", 0, 0, r, last, {}, "T");
      std::string expected = "K\r\n0,0," + digits(r) + "," + digits(last) + ",";
      for (int k = 0; k <= last; ++k) expected += "0,";
      ASSERT_TRUE(out.text().ends_with(expected + "T\r\n")) << r << " " << last;
    }
  }
}

// Kind names and texts are copied by blocks that depend on their length: every length
// up to past the longest block comes out whole, with nothing of its neighbours, also
// when the kind's line is copied as one block made before.
TEST(CircuitFile, TextsOfEveryLengthAreWrittenWhole) {
  CircuitFileWriter out;
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string name, text;
    for (std::size_t i = 0; i < n; ++i) {
      name += static_cast<char>('A' + i % 26);
      text += static_cast<char>(i % 7 == 3 ? ',' : 'a' + (i + n) % 26);
    }
    const std::string expected = "\r\n" + name + "\r\n1,2,3,-1," + text + "\r\n 4 ,-5 , 6 ," + text + "\r\n";
    out.start("");
    out.component(name, 1, 2, 3, kNoPins, {}, text);
    out.label(4, -5, 6, text);
    ASSERT_TRUE(out.text().ends_with(expected)) << n;
    // The same through the kind name's line made before: a block up to 30 characters,
    // the name itself past them.
    const circuit_text::KindLine line = circuit_text::kind_line(name);
    EXPECT_EQ(line.size, n <= 30 ? n + 2 : 0) << n;
    out.start("");
    out.component(line, name, 1, 2, 3, kNoPins, {}, text);
    out.label(4, -5, 6, text);
    ASSERT_TRUE(out.text().ends_with(expected)) << n;
  }
}

TEST(CircuitFile, ListsBeyondTheLimitsAreCountedAsFarAsTheFileHoldsThem) {
  // Three labels where one is kept, then a block of four entries where two are kept;
  // the counts past them claim more than the file holds.
  const std::string text =
      "1\nQ\nV\nLIB\n 0 \n 0 \n 3 \n 1 , 1 , 4 ,A\n 2 , 2 , 5 ,B\n 3 , 3 , 6 ,C\n"
      " 3 \nt0\nt1\nt2\nt3\n 999 \n";
  CircuitReadLimits limits;
  limits.labels = 1;
  limits.block_entries = 2;
  const CircuitRead read = read_text(text, CircuitPart::kAnalysis, limits);
  ASSERT_EQ(read.file.labels.size(), 1u);
  EXPECT_EQ(read.file.labels[0].text, "A");
  EXPECT_EQ(read.labels_left_out, 2);
  EXPECT_EQ(read.file.blocks[kTransientBlock], (std::vector<std::string>{"t0", "t1"}));
  EXPECT_EQ(read.block_entries_left_out[kTransientBlock], 2);
  // The AC block's count of 999 meets the end of the file: two empty entries are kept
  // and nothing is counted beyond them.
  EXPECT_EQ(read.file.blocks[kAcBlock], (std::vector<std::string>{"", ""}));
  EXPECT_EQ(read.block_entries_left_out[kAcBlock], 0);
}

// The position fields as written, beside the numbers read out of them: a field that is
// no whole number reads as its leading digits, wrapped to 16 bits.
TEST(CircuitFile, PlacementTextKeepsThePositionFieldsAsWritten) {
  const std::string text =
      "1\nQ\nV\nSTD\n 2 \nRESISTOR\n99999, 6 ,x,1,1,2,R1\nGROUND\n-4,7,3,-1,\n 0 \n 3 \n"
      "1a,-2,5,OUT\n 8 , 9 ,-1 ,IN\n0,0,0,LEFT OUT\n";
  console::TextReader in(platform::normalize_text(text));
  CircuitReadLimits limits;
  limits.labels = 2;
  CircuitPlacementText fields;
  const CircuitRead read = read_circuit_file(in, CircuitPart::kComponents, limits, &fields);
  using Three = std::array<std::string, 3>;
  using Two = std::array<std::string, 2>;
  EXPECT_EQ(fields.components, (std::vector<Three>{{"99999", " 6 ", "x"}, {"-4", "7", "3"}}));
  EXPECT_EQ(fields.labels, (std::vector<Two>{{"1a", "-2"}, {" 8 ", " 9 "}}));
  ASSERT_EQ(read.file.components.size(), 2u);
  EXPECT_EQ(read.file.components[0].x, -31073);  // 99999 - 2 * 65536
  EXPECT_EQ(read.file.components[0].y, 6);
  EXPECT_EQ(read.file.components[0].orientation, 0);
  EXPECT_EQ(nodes_of(read.file, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(read.file.components[1].x, -4);
  ASSERT_EQ(read.file.labels.size(), 2u);
  EXPECT_EQ(read.file.labels[0].x, 1);
  EXPECT_EQ(read.file.labels[1].text, "IN");
  EXPECT_EQ(read.labels_left_out, 1);
}

// The component records read where they stand give what the reader's field by field
// rules give (a field to a comma or line end, numbers by parse_number, the text to the
// line end, empty fields and 0 past the end): random texts of digits, signs, blanks,
// commas, line ends and letters, with fields longer and shorter than eight characters,
// counts above and below what the text holds, and every pin limit up to 9.
TEST(CircuitFile, ComponentRecordsReadAsTheFieldRulesReadThem) {
  std::mt19937 random(20261225);
  // Line ends of every form, as a file holds them: CR LF, LF and a lone CR.
  const std::string_view alphabet = "0123456789012345 ,,,\n\n\r\r\n-+ABZx/.";
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Kind names met again and again, as a file names its kinds, with every line end:
  // names of one, two, fourteen and fifteen characters, one with a comma, names alike
  // in their first characters.
  const std::string_view kinds[] = {"R", "RS", "NMOS", "NMOT", "K,1", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNP"};
  const std::string_view line_ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
  for (int round = 0; round < 20000; ++round) {
    std::string body;
    const int records = pick(8);
    for (int r = 0; r < records; ++r) {
      const int length = pick(4) == 0 ? pick(40) : pick(12);
      for (int i = 0; i < length; ++i) body += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
      // Mostly well-formed records, so that the reading gets far into the text.
      // Positions of one to five characters put the third comma of a record anywhere in
      // its first sixteen characters.
      if (pick(2) == 0) body += fmt::format("\r\n{}{}", kinds[pick(8)], line_ends[pick(4)]);
      if (pick(2) == 0)
        body += fmt::format("{}{},{},{},{},", pick(2) == 0 ? "\r\n" : "\n", pick(2) == 0 ? pick(30) : pick(100000),
                            pick(2) == 0 ? pick(30) : pick(2000), pick(4) == 0 ? pick(20) : pick(4), pick(5) - 1);
    }
    const int count = pick(10) - 1;
    // Now and then the labels as the writer pads their numbers.
    if (pick(3) == 0) {
      body += fmt::format("\n 0 \n 2 \n {} , {} ,{} ,A\r\n{} ,-{} , +{} ,B", pick(2000), pick(700), pick(3) - 1, pick(99), pick(9), pick(9));
    } else if (pick(2) == 0) {
      // A kind name whose CR ends the text.
      body += fmt::format("\r\n{}\r", kinds[pick(8)]);
    }
    const std::string text = "1\nQ\nV\nLIB\n " + std::to_string(count) + " \n" + body;
    CircuitReadLimits limits;
    limits.pins = pick(11) - 1;

    console::TextReader in(text);
    const CircuitRead read = read_circuit_file(in, CircuitPart::kComponents, limits);
    // Read again passing the positions: the same but for those.
    CircuitReadLimits unplaced = limits;
    unplaced.positions = false;
    console::TextReader again(text);
    const CircuitRead passed = read_circuit_file(again, CircuitPart::kComponents, unplaced);
    ASSERT_EQ(passed.file.components.size(), read.file.components.size()) << text;
    for (std::size_t r = 0; r < read.file.components.size(); ++r) {
      const CircuitComponentRecord& c = passed.file.components[r];
      ASSERT_EQ(std::vector<int>({c.x, c.y, c.orientation}), std::vector<int>({0, 0, 0})) << text;
      ASSERT_EQ(c.last_pin, read.file.components[r].last_pin) << text;
      ASSERT_EQ(passed.file.kind_name(c), read.file.kind_name(read.file.components[r])) << text;
      ASSERT_EQ(nodes_of(passed.file, r), nodes_of(read.file, r)) << text;
      ASSERT_EQ(passed.file.text(c), read.file.text(read.file.components[r])) << text;
    }
    ASSERT_EQ(passed.file.labels.size(), read.file.labels.size()) << text;
    for (std::size_t k = 0; k < read.file.labels.size(); ++k) {
      ASSERT_EQ(passed.file.labels[k].node, read.file.labels[k].node) << text;
      ASSERT_EQ(passed.file.labels[k].text, read.file.labels[k].text) << text;
    }
    // Each kind name is listed once.
    for (std::size_t a = 0; a < read.file.kind_names.size(); ++a) {
      for (std::size_t b = 0; b < a; ++b) {
        const auto name = [&](std::size_t k) {
          return std::string_view(read.file.texts.data(), read.file.texts.size()).substr(read.file.kind_names[k].at, read.file.kind_names[k].size);
        };
        ASSERT_NE(name(a), name(b)) << text;
      }
    }

    // The same records by the field readers.
    console::TextReader ref(text);
    for (int i = 0; i < 4; ++i) ref.skip_field();
    short n = 0;
    ref.read_number(n);
    std::size_t r = 0;
    for (int record = 0; record < n && !ref.at_end(); ++record, ++r) {
      ASSERT_LT(r, read.file.components.size()) << text;
      const CircuitComponentRecord& c = read.file.components[r];
      ASSERT_EQ(read.file.kind_name(c), ref.view_field()) << text;
      short x = 0, y = 0, orientation = 0, last_pin = 0;
      ref.read_number(x);
      ref.read_number(y);
      ref.read_number(orientation);
      ref.read_number(last_pin);
      ASSERT_EQ(std::vector<int>({c.x, c.y, c.orientation, c.last_pin}),
                std::vector<int>({x, y, orientation, last_pin}))
          << text;
      std::vector<int> nodes;
      for (int k = 0; k <= last_pin; ++k) {
        short node = 0;
        ref.read_number(node);
        if (k < limits.pins) nodes.push_back(node);
      }
      ASSERT_EQ(nodes_of(read.file, r), nodes) << text;
      ASSERT_EQ(read.file.text(c), ref.view_line()) << text;
    }
    ASSERT_EQ(read.file.components.size(), r) << text;
    // The labels' reading goes on where the records ended.
    short zero_line = 0;
    short labels = 0;
    ref.read_number(zero_line);
    ref.read_number(labels);
    ASSERT_EQ(read.file.labels.size(), static_cast<std::size_t>(std::max<int>(0, labels))) << text;
    for (std::size_t k = 0; k < read.file.labels.size() && k < 3; ++k) {
      short label_x = 0, label_y = 0, label_node = 0;
      ref.read_number(label_x);
      ref.read_number(label_y);
      ref.read_number(label_node);
      const CircuitLabelRecord& label = read.file.labels[k];
      ASSERT_EQ(std::vector<int>({label.x, label.y, label.node}), std::vector<int>({label_x, label_y, label_node}))
          << text;
      ASSERT_EQ(label.text, ref.view_line()) << text;
    }
  }
}

// Kind names of every length, many of them sharing their first sixteen characters or
// all but their last, each listed once in the order the records first name it however
// many there are, every record naming its own; a record added to a file read keeps
// the texts of the others.
TEST(CircuitFile, EachKindNameIsListedOnceForItsRecords) {
  std::vector<std::string> names = {""};
  for (int length = 1; length <= 40; ++length) {
    names.push_back(std::string(static_cast<std::size_t>(length), 'K'));
    names.push_back(std::string(static_cast<std::size_t>(length - 1), 'K') + "L");
    names.push_back("SHARED-PREFIX-16" + std::to_string(length));
  }
  std::string text = "1\r\nQ\r\nV\r\nLIB\r\n " + std::to_string(3 * names.size()) + " \r\n";
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : names) text += name + "\r\n1,2,0,0,7," + name + " text\r\n";
  }
  console::TextReader in(text);
  CircuitRead read = read_circuit_file(in, CircuitPart::kComponents);
  CircuitFile& file = read.file;
  ASSERT_EQ(file.components.size(), 3 * names.size());
  ASSERT_EQ(file.kind_names.size(), names.size());
  for (std::size_t r = 0; r < file.components.size(); ++r) {
    const std::string& name = names[r % names.size()];
    EXPECT_EQ(file.components[r].kind_name, r % names.size());
    EXPECT_EQ(file.kind_name(file.components[r]), name);
    EXPECT_EQ(file.text(file.components[r]), name + " text");
  }
  file.add_component("ADDED", 1, 2, 0, 0, std::vector<int>{3}, "added");
  EXPECT_EQ(file.kind_name(file.components.back()), "ADDED");
  EXPECT_EQ(file.text(file.components.back()), "added");
  EXPECT_EQ(file.kind_name(file.components[4]), names[4]);
  EXPECT_EQ(file.text(file.components[4]), names[4] + " text");
}

// A label names pin n when its text is PIN and a whole number n from 1 to 8, leading
// zeros allowed: every text of PIN and up to five characters of digits and others.
TEST(CircuitFile, PinLabelsAreTheWholeNumbersOneToEight) {
  const auto rule = [](std::string_view text) {
    if (text.size() <= 3 || text.substr(0, 3) != "PIN") return -1;
    int value = 0;
    for (const char c : text.substr(3)) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 8 ? value - 1 : -1;
  };
  const std::string_view alphabet = "01389X ";
  std::vector<std::string> texts = {"", "P", "PI", "pin3", "PIn3", "XPIN3", "PIN+3", "PIN-3"};
  std::vector<std::string> tails = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& tail : tails)
      for (const char c : alphabet) longer.push_back(tail + c);
    tails = longer;
    for (const std::string& tail : tails) texts.push_back("PIN" + tail);
  }
  texts.push_back("PIN");
  for (const std::string& text : texts) EXPECT_EQ(pin_of_label_text(text), rule(text)) << text;
  EXPECT_EQ(pin_of_label_text("PIN03"), 2);
  EXPECT_EQ(pin_of_label_text("PIN00008"), 7);
}

TEST(CircuitFile, EveryGoldenCircuitFileReadsAndWritesBackByteForByte) {
  int circuits = 0;
  for (const auto& folder : fs::directory_iterator(fs::path(QLX_SOURCE_DIR) / "tests/golden/nuvotrex")) {
    if (!folder.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(folder.path())) {
      if (f.path().extension() != ".CIR") continue;
      SCOPED_TRACE(f.path().string());
      ++circuits;
      const std::string text = testing::read_file(f.path());
      EXPECT_EQ(circuit_file_text(read_text(text, CircuitPart::kWhole).file), text);
      // Read as the file holds it, CR LF line ends and all, the same.
      console::TextReader raw(text);
      EXPECT_EQ(circuit_file_text(read_circuit_file(raw, CircuitPart::kWhole).file), text);
    }
  }
  EXPECT_GE(circuits, 6);
}

}  // namespace
}  // namespace qlx::formats

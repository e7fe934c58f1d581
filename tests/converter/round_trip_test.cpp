// The circuit file nuvotrex writes reads back in veldrix with the same components,
// nodes and labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exporter/data/circuit_reader.h"
#include "formats/library.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::converter {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so line ends arrive as on disk; callers that split or parse circuit text
// normalize it first. A file that can't be opened gives an empty string, with no error of its own.
std::string source_file(const std::string& rel) {
  std::ifstream in(fs::path(QLX_SOURCE_DIR) / rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RoundTrip, GoldenCircuitReadsBackInVeldrix) {
  qlx::testing::TempDir dir;
  tools::TextFormResult defs_image = tools::build_text_form(source_file("examples/install/COMPEDIT.txt"));
  ASSERT_TRUE(defs_image.ok);
  // The decoder gets the image from byte 7 on. The iterator arithmetic needs an image of at least
  // 7 bytes.
  std::vector<std::uint8_t> payload(defs_image.bytes.begin() + 7, defs_image.bytes.end());
  formats::DefinitionsDecode defs = formats::decode_definitions(payload);
  ASSERT_EQ(defs.status, formats::DefinitionsStatus::kOk);
  tools::TextFormResult als = tools::build_text_form(source_file("tests/golden/nuvotrex/mixed/STD.ALS.txt"));
  ASSERT_TRUE(als.ok);
  // The library files must be in the directory before read_circuit_text runs, since the context's
  // data directory points there. The RLC table is a default-constructed one.
  dir.write("STD.ALS", std::string(als.bytes.begin(), als.bytes.end()));
  ASSERT_TRUE(formats::write_rlc_table(dir.prefix() + "STD.RLC", formats::RlcTable{}));

  exporter::RunContext ctx;
  ctx.kinds.definitions = defs.definitions;
  ctx.kinds.mark_exported();
  ctx.settings.data_directory = dir.prefix();
  ctx.circuit_path = dir.prefix();
  ctx.main_circuit = true;
  std::string text = platform::normalize_text(source_file("tests/golden/nuvotrex/mixed/MIXED.CIR"));
  ASSERT_EQ(exporter::read_circuit_text(ctx, text, "MIXED", 0, 0), 0);

  // Wires, grounds and ties are not stored; the rest keep their order, nets and texts.
  struct Expected {
    const char* kind;
    std::vector<int> nodes;
    const char* text;
  } expected[] = {
      {"BATTERY", {0, 1}, "5"},        {"RESISTOR", {1, 2}, "1K"},    {"DIODE", {2, 3}, "D1N4148"},
      {"CAPACITOR", {3, 0}, "10U"},    {"OPAMP", {4, 5, 6}, "UA741"}, {"NMOS", {7, 8, 9, 0}, "MN2"},
      {"TRANSFORMER", {10, 11, 12, 13}, "0.001/0.00025/0.99"},
  };
  // Stops the test on a wrong count, so the loop below doesn't ask for components that aren't
  // there.
  ASSERT_EQ(ctx.circuit.count(0), static_cast<int>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Components are numbered from 1, the expected rows from 0.
    const auto& c = ctx.circuit.component(static_cast<int>(i) + 1);
    EXPECT_EQ(ctx.kinds.definitions.kind_name(c.kind), expected[i].kind);
    // Compares as many pins as the row lists: two for BATTERY, four for NMOS.
    for (std::size_t k = 0; k < expected[i].nodes.size(); ++k) EXPECT_EQ(c.pin_nodes[k], expected[i].nodes[k]) << i;
    EXPECT_EQ(c.attribute_text, expected[i].text);
  }
  const auto& labels = ctx.circuit.labels(0);
  ASSERT_EQ(labels.count(), 2);
  EXPECT_EQ(labels.entries[0].node, 3);
  EXPECT_EQ(labels.entries[0].text, "OUT");
  EXPECT_EQ(labels.entries[1].text, "PIN1");
  EXPECT_EQ(ctx.circuit.curve_masks[1], 7);
  EXPECT_EQ(ctx.circuit.ac_block[7], "5");
}

// Every golden circuit file reads back in veldrix: the components it keeps (all but
// wires, grounds and ties), their nets and texts, the labels, the analysis blocks, the
// option letters and the curve table are those the file holds.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty lines are kept, because the caller finds its place by counting lines. A final line end
  // adds no extra line: "A\n\nB\n" gives "A", "" and "B", and so does the same text without its
  // last '\n'.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Gives at most `fields` parts; the last takes the rest of the line, commas included, so "a,b,c,d"
// in 3 parts is "a", "b" and "c,d". A line with fewer commas gives fewer parts, but there is at
// least one.
std::vector<std::string> split_commas(const std::string& line, std::size_t fields) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() + 1 < fields) {
    std::size_t comma = line.find(',', start);
    if (comma == std::string::npos) break;
    parts.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(line.substr(start));
  return parts;
}

// The expected values come from the golden file itself, split here without the reader's help and
// compared with what the reader stored.
TEST(RoundTrip, EveryGoldenCircuitReadsBackInVeldrix) {
  tools::TextFormResult defs_image = tools::build_text_form(source_file("examples/install/COMPEDIT.txt"));
  ASSERT_TRUE(defs_image.ok);
  std::vector<std::uint8_t> payload(defs_image.bytes.begin() + 7, defs_image.bytes.end());
  formats::DefinitionsDecode defs = formats::decode_definitions(payload);
  ASSERT_EQ(defs.status, formats::DefinitionsStatus::kOk);

  int circuits = 0;
  for (const auto& folder : fs::directory_iterator(fs::path(QLX_SOURCE_DIR) / "tests/golden/nuvotrex")) {
    if (!folder.is_directory()) continue;
    // A new directory for each folder keeps one folder's libraries from serving another's
    // circuits.
    qlx::testing::TempDir dir;
    // Libraries get a pass of their own, because directory order is unspecified and a circuit
    // could otherwise be read before its library is written.
    for (const auto& f : fs::directory_iterator(folder.path())) {
      std::string name = f.path().filename().string();
      const std::string suffix = ".ALS.txt";
      // The size test comes first, as the subtraction would wrap on a shorter name; with <= it
      // also drops a bare ".ALS.txt", which would leave an empty library name.
      if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      tools::TextFormResult als = tools::build_text_form(source_file(fs::relative(f.path(), QLX_SOURCE_DIR).string()));
      ASSERT_TRUE(als.ok) << name;
      std::string library = name.substr(0, name.size() - suffix.size());
      dir.write(library + ".ALS", std::string(als.bytes.begin(), als.bytes.end()));
      ASSERT_TRUE(formats::write_rlc_table(dir.prefix() + library + ".RLC", formats::RlcTable{}));
    }
    for (const auto& f : fs::directory_iterator(folder.path())) {
      if (f.path().extension() != ".CIR") continue;
      SCOPED_TRACE(f.path().string());
      ++circuits;
      exporter::RunContext ctx;
      ctx.kinds.definitions = defs.definitions;
      ctx.kinds.mark_exported();
      ctx.settings.data_directory = dir.prefix();
      ctx.circuit_path = dir.prefix();
      ctx.main_circuit = true;
      std::string text = platform::normalize_text(source_file(fs::relative(f.path(), QLX_SOURCE_DIR).string()));
      std::string base = f.path().stem().string();
      ASSERT_EQ(exporter::read_circuit_text(ctx, text, base, 0, 0), 0);
      EXPECT_TRUE(ctx.circuit.left_out.empty());

      std::vector<std::string> lines = lines_of(text);
      // Index of the next unread line, starting at the fifth, which holds the entry count. Each
      // read below moves it on, so a step added or dropped shifts everything after it.
      std::size_t at = 4;
      int entries = std::stoi(lines[at++]);
      int kept = 0;
      for (int e = 0; e < entries; ++e) {
        std::string kind = lines[at++];
        std::vector<std::string> head = split_commas(lines[at], 5);
        // The fourth field is the index of the last pin. With 1, the line splits into 4 + 1 + 2 =
        // 7 parts: four leading fields, two nodes and the text, which may itself hold commas.
        int last_pin = std::stoi(head[3]);
        // A negative index marks an entry the reader doesn't keep: `kept` stays as it is, but the
        // entry's line is still passed below.
        if (last_pin >= 0) {
          std::vector<std::string> fields = split_commas(lines[at], 4 + static_cast<std::size_t>(last_pin) + 2);
          const auto& c = ctx.circuit.component(++kept);
          EXPECT_EQ(ctx.kinds.definitions.kind_name(c.kind), kind) << kept;
          for (int k = 0; k <= last_pin; ++k) {
            EXPECT_EQ(c.pin_nodes[static_cast<std::size_t>(k)], std::stoi(fields[4 + static_cast<std::size_t>(k)])) << kept;
          }
          EXPECT_EQ(c.attribute_text, fields.back()) << kept;
        }
        ++at;
      }
      EXPECT_EQ(ctx.circuit.count(0), kept);
      ++at;  // the number line 0
      int labels = std::stoi(lines[at++]);
      ASSERT_EQ(ctx.circuit.labels(0).count(), labels);
      for (int l = 0; l < labels; ++l) {
        std::vector<std::string> fields = split_commas(lines[at++], 4);
        EXPECT_EQ(ctx.circuit.labels(0).entries[static_cast<std::size_t>(l)].node, std::stoi(fields[2]));
        EXPECT_EQ(ctx.circuit.labels(0).entries[static_cast<std::size_t>(l)].text, fields[3]);
      }
      // The first line holds the last index, not the count: 2 means three lines follow, -1 none.
      // The lambda moves the shared `at`, so the calls must follow the order of the blocks in the
      // file.
      auto block = [&](const exporter::AnalysisBlock& b) {
        int last = std::stoi(lines[at++]);
        for (int i = 0; i <= last; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], lines[at++]) << i;
      };
      block(ctx.circuit.transient_block);
      block(ctx.circuit.ac_block);
      block(ctx.circuit.dc_block);
      EXPECT_EQ(ctx.circuit.transient_options, lines[at++]);
      EXPECT_EQ(ctx.circuit.ac_options, lines[at++]);
      EXPECT_EQ(ctx.circuit.dc_options, lines[at++]);
      at += 2;  // the number lines 3 and 9
      // The table takes 40 lines, one value each, row by row.
      for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t c = 0; c < 10; ++c) EXPECT_EQ(ctx.circuit.curve_table[row][c], lines[at++]);
      }
      ++at;
      for (std::size_t m = 0; m < 4; ++m) EXPECT_EQ(ctx.circuit.curve_masks[m], std::stoi(lines[at++]));
    }
  }
  // Without this, a search that found no circuit files would pass with nothing compared.
  EXPECT_GE(circuits, 6);
}

}  // namespace
}  // namespace qlx::converter

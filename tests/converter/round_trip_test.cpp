// The circuit file nuvotrex writes reads back in veldrix with the same components,
// nodes and labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exporter/data/circuit_reader.h"
#include "formats/library.h"
#include "platform/files.h"
#include "temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::converter {
namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& rel) {
  std::ifstream in(fs::path(QLX_SOURCE_DIR) / rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RoundTrip, GoldenCircuitReadsBackInVeldrix) {
  testing::TempDir dir;
  tools::TextFormResult defs_image = tools::build_text_form(source_file("examples/install/COMPEDIT.txt"));
  ASSERT_TRUE(defs_image.ok);
  std::vector<std::uint8_t> payload(defs_image.bytes.begin() + 7, defs_image.bytes.end());
  formats::DefinitionsDecode defs = formats::decode_definitions(payload);
  ASSERT_EQ(defs.status, formats::DefinitionsStatus::kOk);
  tools::TextFormResult als = tools::build_text_form(source_file("tests/golden/nuvotrex/mixed/STD.ALS.txt"));
  ASSERT_TRUE(als.ok);
  dir.write("STD.ALS", std::string(als.bytes.begin(), als.bytes.end()));
  ASSERT_TRUE(formats::write_rlc_table(dir.prefix() + "STD.RLC", formats::RlcTable{}));

  exporter::RunContext ctx;
  ctx.kinds.definitions = defs.definitions;
  ctx.kinds.exported.assign(formats::kMaxKinds + 1, false);
  for (std::size_t k = 1; k < ctx.kinds.definitions.kinds.size(); ++k) {
    int c = ctx.kinds.definitions.kinds[k].element_class;
    ctx.kinds.exported[k] = !(c == 14 || c == 18 || c == 20 || c == 23);
  }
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
  ASSERT_EQ(ctx.circuit.count(0), static_cast<int>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& c = ctx.circuit.component(static_cast<int>(i) + 1);
    EXPECT_EQ(ctx.kinds.definitions.kind_name(c.kind), expected[i].kind);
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

}  // namespace
}  // namespace qlx::converter

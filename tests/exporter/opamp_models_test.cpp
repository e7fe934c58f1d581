#include "exporter/opamp_models.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/run_context.h"
#include "platform/files.h"
#include "tests/exporter/element_fixture.h"

namespace qlx::exporter {
namespace {

TEST(OpampElement, LineAndModelListInOrderOfFirstUse) {
  struct Row {
    const char* name;
    std::array<std::int16_t, 8> nodes;  // SPICE positions 0..2 after the element walk
    const char* text;
    const char* line;
  };
  const Row rows[] = {
      {"X1", {2, 3, 6}, "LM741", "X1  2  3  6  OPLM741"},
      {"X2", {0, 4, 5}, "TL081", "X2  0  4  5  OPTL081"},
      {"X3", {3, 5, 6}, "LM741", "X3  3  5  6  OPLM741"},
      // The text is taken as it stands: no model name rule, and a trailing blank
      // makes another model name.
      {"X4", {7, 8, 9}, "1458", "X4  7  8  9  OP1458"},
      {"X5", {1, 0, 2}, "LM741 ", "X5  1  0  2  OPLM741 "},
  };
  RunContext ctx;
  ctx.library.library_name = "STD";
  int i = 0;
  for (const Row& row : rows) {
    Component& c = ctx.circuit.component(++i);
    c.element_name = row.name;
    c.pin_nodes = row.nodes;
    c.attribute_text = row.text;
    opamp_element(ctx, i);
    EXPECT_EQ(ctx.deck.line_buffer, row.line);
  }
  const std::vector<OpampModel> models = {{"STD", "LM741"}, {"STD", "TL081"}, {"STD", "1458"}, {"STD", "LM741 "}};
  EXPECT_EQ(ctx.opamp_models, models);
}

// The macro lines kept for the run are those of the name, values and dialect asked for:
// another dialect or other values make their own.
TEST(OpampMacros, KeptLinesAreThoseOfTheNameValuesAndDialect) {
  std::array<float, kOpaParameters> p{};
  p = {200000, 1e6, 75, 0.5e6, 5, 1e6, 0.5e6, 15, 1e-12, 80e-9, 20e-9, 1};
  std::array<float, kOpaParameters> q = p;
  q[7] = 12;
  OpampMacros macros;
  for (int dialect : {kBerkeleyDialect, kNgspiceDialect, kBerkeleyDialect}) {
    const Dialect& d = dialect_for(dialect);
    EXPECT_EQ(macros.lines("LM741", p, d), opamp_macro_lines("LM741", p, d)) << dialect;
    EXPECT_EQ(macros.lines("LM741", q, d), opamp_macro_lines("LM741", q, d)) << dialect;
    EXPECT_EQ(macros.lines("TL081", p, d), opamp_macro_lines("TL081", p, d)) << dialect;
  }
  EXPECT_NE(macros.lines("LM741", p, dialect_for(kBerkeleyDialect)), macros.lines("LM741", q, dialect_for(kBerkeleyDialect)));
}

// A record's macro written again is the one of its file, name and dialect: each model
// in turn, and one in another dialect, gives the lines made for it.
TEST(OpampMacros, RecordsWrittenInTurnGiveTheirOwnLines) {
  testing::ElementFixture f(kBerkeleyDialect);
  const std::array<float, kOpaParameters> p = {200000, 1e6, 75, 0.5e6, 5, 1e6, 0.5e6, 15, 1e-12, 80e-9, 20e-9, 1};
  std::array<float, kOpaParameters> q = p;
  q[7] = 12;
  f.alias(formats::kOpa, 0, "LM741");
  f.alias(formats::kOpa, 3, "TL081");
  for (int j = 0; j < kOpaParameters; ++j) {
    f.param(formats::kOpa, 0, j, p[static_cast<std::size_t>(j)]);
    f.param(formats::kOpa, 3, j, q[static_cast<std::size_t>(j)]);
  }
  f.run(false);
  const std::string path = f.ctx.settings.data_directory + "OPAMPS.TR";
  ASSERT_TRUE(f.ctx.deck.open(path).is_ok());
  f.ctx.deck.write_text_line("* TITLE");
  std::string expected = "* TITLE\n";
  OpampMacros macros;
  struct Step {
    const char* name;
    const std::array<float, kOpaParameters>* values;
    int dialect;
  };
  const Step steps[] = {
      {"LM741", &p, kBerkeleyDialect}, {"LM741", &p, kBerkeleyDialect}, {"TL081", &q, kBerkeleyDialect},
      {"LM741", &p, kPSpiceDialect},   {"LM741", &p, kBerkeleyDialect}, {"TL081", &q, kBerkeleyDialect},
  };
  for (const Step& step : steps) {
    const Dialect& dialect = dialect_for(step.dialect);
    EXPECT_TRUE(write_opamp_subcircuit(f.ctx.deck, f.ctx.library, macros, {"TLIB", step.name}, dialect).is_ok());
    for (const std::string& line : opamp_macro_lines(step.name, *step.values, dialect)) expected += line + "\n";
  }
  f.ctx.deck.close();
  EXPECT_EQ(platform::read_text_file(path).value_or("<no deck>"), expected);
}

}  // namespace
}  // namespace qlx::exporter

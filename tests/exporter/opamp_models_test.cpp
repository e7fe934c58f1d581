#include "exporter/opamp_models.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/run_context.h"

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

}  // namespace
}  // namespace qlx::exporter

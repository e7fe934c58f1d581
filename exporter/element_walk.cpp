#include "exporter/element_walk.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "console/text.h"
#include "exporter/data/library.h"
#include "exporter/deck_line.h"
#include "exporter/element_pass.h"

namespace qlx::exporter {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Names component i by the RLC check: a text that names an RLC entry takes the entry's
// value and a generated name; any other text gives a derived name.
void rlc_check(RunContext& ctx, int i, int letter, int element_class) {
  Component& c = ctx.circuit.component(i);
  std::string before = console::trim_trailing(c.attribute_text);
  std::optional<std::string> entry = lookup_rlc_value(ctx, c.attribute_text);
  if (entry) c.attribute_text = *entry;
  if (element_class == 12) {
    // A switch's letter follows the text after any replacement: V gives S, I gives W.
    letter = !c.attribute_text.empty() && c.attribute_text[0] == 'I' ? kLetterW : kLetterS;
  }
  if (entry) {
    c.element_name = generated_name(ctx, letter);
  } else {
    derived_name(ctx, letter, before, i);
  }
  if (element_class == 3) ctx.inductors.push_back({before, i});
}

// Names a polynomial source by the letter its library record gives; returns false when
// the library lookup failed hard.
bool alias_rule(RunContext& ctx, int i) {
  Component& c = ctx.circuit.component(i);
  int record = lookup_alias(ctx, formats::kPol, c.attribute_text);
  if (ctx.io_error == kIoError) return false;
  if (record < 0) return true;
  double value = console::round_down(parameter(ctx, 0, 8, record));
  static constexpr int kLetters[] = {kLetterG, kLetterF, kLetterE, kLetterH};
  // A value outside 0..3 is translated as an H source, so it is named as one.
  int letter = value >= 0 && value <= 3 ? kLetters[static_cast<int>(value)] : kLetterH;
  std::string text = c.attribute_text;
  derived_name(ctx, letter, text, i);
  return true;
}

// Rows 0..3 of the pin nodes in SPICE order for the class; -1 marks a row left as is.
struct Mapping {
  std::array<int, 4> rows;
};

bool mapping_for(int element_class, Mapping& m) {
  switch (element_class) {
    case 1: case 2: case 3: case 4: case 5: case 13: case 17: m = {{0, 1, -1, -1}}; return true;
    case 6: case 7: m = {{2, 0, 1, -1}}; return true;
    case 8: case 9: case 21: m = {{1, 0, 2, 3}}; return true;
    case 10: case 15: m = {{0, 1, 2, 3}}; return true;
    case 11: case 26: case 27: m = {{3, 2, 0, 1}}; return true;
    case 12: case 28: case 29: m = {{2, 3, 0, 1}}; return true;
    case 19: case 24: case 25: m = {{1, 0, 2, -1}}; return true;
    default: return false;
  }
}

bool registers_branch(int element_class, int dialect) {
  switch (element_class) {
    case 1: case 13: case 17: return true;
    case 2: case 3: case 4: case 5: case 11: case 12: case 26: case 27: case 28: case 29:
      return dialect == 2;
    default: return false;
  }
}

void map_pins(RunContext& ctx, int i, int element_class) {
  Mapping m;
  if (!mapping_for(element_class, m)) return;
  Component& c = ctx.circuit.component(i);
  std::array<int, 8> order = pin_order(ctx, c.kind);
  std::array<std::int16_t, 8> p{};
  for (std::size_t k = 0; k < 8; ++k) p[k] = order[k] >= 0 ? c.pin_nodes[static_cast<std::size_t>(order[k])] : 0;
  for (std::size_t row = 0; row < 4; ++row) {
    if (m.rows[row] >= 0) c.pin_nodes[row] = p[static_cast<std::size_t>(m.rows[row])];
  }
  if (registers_branch(element_class, ctx.spice_dialect)) {
    ctx.branch_table().entries.push_back(
        fmt::format("{}/{}/{}", c.element_name, c.pin_nodes[0], c.pin_nodes[1]));
  }
}

// Names component i by its element class; false when a library lookup failed hard.
bool name_component(RunContext& ctx, int i, int element_class) {
  Component& c = ctx.circuit.component(i);
  switch (element_class) {
    case 1: rlc_check(ctx, i, kLetterV, 1); break;
    case 2: rlc_check(ctx, i, kLetterR, 2); break;
    case 3: rlc_check(ctx, i, kLetterL, 3); break;
    case 4: rlc_check(ctx, i, kLetterC, 4); break;
    case 5: c.element_name = generated_name(ctx, kLetterD); break;
    case 6: case 7: c.element_name = generated_name(ctx, kLetterQ); break;
    case 8: case 9: c.element_name = generated_name(ctx, kLetterM); break;
    case 10: rlc_check(ctx, i, kLetterK, 10); break;
    case 11: return alias_rule(ctx, i);
    case 12:
      // Berkeley SPICE has no switch element: the switch stays unnamed.
      if (ctx.spice_dialect == 2) rlc_check(ctx, i, kLetterS, 12);
      break;
    case 13: case 17: {
      std::string text = console::trim_trailing(c.attribute_text);
      derived_name(ctx, kLetterV, text, i);
      break;
    }
    case 15: rlc_check(ctx, i, kLetterT, 15); break;
    case 19: c.element_name = generated_name(ctx, kLetterX); break;
    case 21: rlc_check(ctx, i, kLetterI, 21); break;
    case 24: case 25: c.element_name = generated_name(ctx, kLetterJ); break;
    case 26: rlc_check(ctx, i, kLetterG, 26); break;
    case 27: rlc_check(ctx, i, kLetterF, 27); break;
    case 28: rlc_check(ctx, i, kLetterE, 28); break;
    case 29: rlc_check(ctx, i, kLetterH, 29); break;
    default: break;  // user sources, subcircuits, user functions: no name
  }
  return true;
}

}  // namespace

std::string generated_name(RunContext& ctx, int letter_index) {
  auto index = static_cast<std::size_t>(letter_index);
  ++ctx.name_counters.at(index);
  return fmt::format("{}{}", kLetterTable.at(index), ctx.name_counters[index]);
}

std::string prefix_letter(char letter, std::string_view text) {
  if (!text.empty() && text.front() == letter) return std::string(text);
  return std::string(1, letter) + std::string(text);
}

void derived_name(RunContext& ctx, int letter_index, std::string_view text, int component) {
  std::string name = prefix_letter(kLetterTable.at(static_cast<std::size_t>(letter_index)), text);
  if (name.size() >= 2 && is_digit(name[1]) && is_digit(name.back())) {
    name = generated_name(ctx, letter_index);
  } else {
    // Repeat the scan until no earlier element has the name, so that names stay unique.
    bool changed = true;
    while (changed) {
      changed = false;
      for (int k = 1; k < component; ++k) {
        if (ctx.circuit.component(k).element_name == name) {
          name += 'A';
          changed = true;
        }
      }
    }
  }
  ctx.circuit.component(component).element_name = std::move(name);
}

std::array<int, 8> pin_order(const RunContext& ctx, int kind) {
  std::array<int, 8> order;
  order.fill(-1);
  std::string_view text = ctx.kinds.definitions.pin_order(kind);
  for (std::size_t k = 0; k < order.size() && k < text.size(); ++k) {
    if (text[k] >= '1' && text[k] <= '8') order[k] = text[k] - '1';
  }
  return order;
}

void walk_elements(RunContext& ctx, int cell, int slot) {
  // What the circuit reader could not store is said first.
  for (const std::string& note : ctx.circuit.left_out) {
    write_text_line(ctx, note);
    if (ctx.io_error == kIoError) return;
  }
  ctx.circuit.left_out.clear();

  ctx.subcircuit_branches.entries.clear();
  ctx.inductors.clear();
  int count = ctx.circuit.count(cell);
  for (int i = 1; i <= count; ++i) ctx.circuit.component(i).element_name.clear();
  for (int i = 1; i <= count; ++i) {
    int element_class = ctx.kinds.element_class(ctx.circuit.component(i).kind);
    if (!name_component(ctx, i, element_class)) return;
    map_pins(ctx, i, element_class);
  }
  element_pass(ctx, cell, slot);
}

}  // namespace qlx::exporter

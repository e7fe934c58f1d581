#include "exporter/analysis_support.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "console/text.h"
#include "console/leading_number.h"
#include "exporter/deck.h"
#include "exporter/ngspice_cards.h"
#include "exporter/spice_number.h"

namespace qlx::exporter::analysis {

namespace {

const NodeLabel* find_label(const NodeLabelList& labels, std::string_view text) {
  const std::string trimmed = console::trim_trailing(text);
  for (const auto& label : labels.entries)
    if (label.text == trimmed) return &label;
  return nullptr;
}

}  // namespace

void append_output_variable(std::string& line, const NodeLabelList& main_labels, std::string& node_text,
                            std::string_view quantity) {
  if (const NodeLabel* label = find_label(main_labels, node_text))
    node_text = fmt::format("{}", label->node);
  const SlashParts parts = slash_split(node_text);
  if (console::leading_integer(parts.part2) != 0)
    line += fmt::format(" {}({},{}) ", quantity, parts.part1, parts.part2);
  else
    line += fmt::format(" {}({}) ", quantity, parts.part1);
}

namespace {

// Calls `take` with each whole-number temperature of a "high/low/step" text that has a
// low and a step, from the low one up to the high one, until `take` returns false.
template <typename Take>
void for_each_temperature(const SlashParts& parts, Take take) {
  const float high = static_cast<float>(spice_number(parts.part1));
  const float low = static_cast<float>(spice_number(parts.part2));
  const float step = static_cast<float>(spice_number(parts.part3));
  // Adding 0 turns a truncated -0 into 0, which is written "0".
  float t = std::trunc(low) + 0.0f;
  while (t <= high) {
    if (!take(t)) return;
    const float next = std::trunc(t + step) + 0.0f;
    if (!(next > t)) return;  // a step that does not raise the temperature ends the list
    t = next;
  }
}

}  // namespace

void write_temperature_card(Deck& deck, std::string_view temperature_text, bool control_block) {
  const SlashParts parts = slash_split(temperature_text);
  const bool listed = !parts.part2.empty() && !parts.part3.empty();
  if (control_block) {
    std::vector<std::string> list;
    if (listed) {
      for_each_temperature(parts, [&list](float t) {
        list.push_back(fmt::format("{:.0f}", t));
        return true;
      });
    } else {
      list.push_back(parts.part1);
    }
    for (const std::string& line : ngspice_temperature_lines(list)) deck.write_text_line(line);
    return;
  }
  deck.line_buffer = ".TEMP ";
  if (listed) {
    for_each_temperature(parts, [&deck](float t) {
      deck.line_buffer += fmt::format("{:.0f} ", t);
      // A long list is folded as it grows, exactly where the whole card would fold.
      if (deck.line_buffer.size() > kDeckLineWidth) deck.write_line();
      return !deck.write_failed();  // the deck cannot be written: stop listing
    });
  } else {
    deck.line_buffer += parts.part1;
  }
  deck.write_whole_line();
}

bool has_transient(int analysis_type) {
  return analysis_type == 1 || analysis_type == 4 || analysis_type == 6 || analysis_type == 7;
}
bool has_ac(int analysis_type) {
  return analysis_type == 2 || analysis_type == 3 || analysis_type == 4 || analysis_type == 7;
}
bool has_dc(int analysis_type) {
  return analysis_type == 2 || analysis_type == 5 || analysis_type == 6 || analysis_type == 7;
}

std::optional<NgspiceCurrent> device_current(const RunContext& ctx, std::string_view element_name) {
  std::optional<NgspiceCurrent> current = ngspice_current(element_name);
  if (current && current->needs_save && has_ac(ctx.analysis_type)) return std::nullopt;
  return current;
}

}  // namespace qlx::exporter::analysis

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

// The whole-number temperatures of a "high/low/step" text with a low and a step.
std::vector<std::string> temperature_list(const SlashParts& parts) {
  std::vector<std::string> list;
  const float high = static_cast<float>(spice_number(parts.part1));
  const float low = static_cast<float>(spice_number(parts.part2));
  const float step = static_cast<float>(spice_number(parts.part3));
  float t = std::trunc(low) + 0.0f;
  while (t <= high) {
    list.push_back(fmt::format("{:.0f}", t));
    const float next = std::trunc(t + step) + 0.0f;
    if (!(next > t)) break;
    t = next;
  }
  return list;
}

}  // namespace

void write_temperature_card(Deck& deck, std::string_view temperature_text, bool control_block) {
  const SlashParts parts = slash_split(temperature_text);
  if (control_block) {
    const std::vector<std::string> list =
        !parts.part2.empty() && !parts.part3.empty() ? temperature_list(parts) : std::vector{parts.part1};
    for (const std::string& line : ngspice_temperature_lines(list)) deck.write_text_line(line);
    return;
  }
  deck.line_buffer = ".TEMP ";
  if (!parts.part2.empty() && !parts.part3.empty()) {
    const float high = static_cast<float>(spice_number(parts.part1));
    const float low = static_cast<float>(spice_number(parts.part2));
    const float step = static_cast<float>(spice_number(parts.part3));
    // Adding 0 turns a truncated -0 into 0, which is written "0".
    float t = std::trunc(low) + 0.0f;
    while (t <= high) {
      deck.line_buffer += fmt::format("{:.0f} ", t);
      // A long list is folded as it grows, exactly where the whole card would fold.
      if (deck.line_buffer.size() > kDeckLineWidth) {
        deck.write_line();
        if (deck.write_failed()) break;  // the deck cannot be written: stop listing
      }
      const float next = std::trunc(t + step) + 0.0f;
      if (!(next > t)) break;  // a step that does not raise the temperature ends the list
      t = next;
    }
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

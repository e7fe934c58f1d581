#include "exporter/analysis_support.h"

#include <cmath>

#include <fmt/format.h>

#include "console/text.h"
#include "exporter/deck_line.h"
#include "exporter/leading_number.h"

namespace qlx::exporter::analysis {

SlashParts slash_split(std::string_view text) {
  std::string rest(text);
  rest += '/';
  std::string parts[3];
  for (auto& part : parts) {
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos) break;  // this part and all later ones stay empty
    part = rest.substr(0, slash);
    rest.erase(0, slash + 1);
  }
  return {parts[0], parts[1], parts[2]};
}

namespace {

const NodeLabel* find_label(const NodeLabelList& labels, std::string_view text) {
  const std::string trimmed = console::trim_trailing(text);
  for (const auto& label : labels.entries)
    if (label.text == trimmed) return &label;
  return nullptr;
}

// The node pair a node specification names: a label gives (its node, 0), otherwise
// parts 1 and 2 read as integers.
bool specification_matches(std::string_view specification, const NodeLabelList& labels, long a,
                           long b) {
  long first = 0;
  long second = 0;
  if (const NodeLabel* label = find_label(labels, specification)) {
    first = label->node;
  } else {
    const SlashParts parts = slash_split(specification);
    first = leading_integer(parts.part1);
    second = leading_integer(parts.part2);
  }
  return (first == a && second == b) || (first == b && second == a);
}

}  // namespace

std::string branch_lookup(const BranchTable& table, const NodeLabelList& labels, long a, long b) {
  for (const auto& entry : table.entries) {
    const std::size_t slash = entry.find('/');
    if (slash == std::string::npos) continue;
    if (specification_matches(std::string_view(entry).substr(slash + 1), labels, a, b))
      return entry.substr(0, slash);
  }
  return std::string(kNotFound);
}

void append_output_variable(RunContext& ctx, std::string& node_text, std::string_view quantity) {
  if (const NodeLabel* label = find_label(ctx.circuit.main_labels, node_text))
    node_text = fmt::format("{}", label->node);
  const SlashParts parts = slash_split(node_text);
  if (leading_integer(parts.part2) != 0)
    ctx.line_buffer += fmt::format(" {}({},{}) ", quantity, parts.part1, parts.part2);
  else
    ctx.line_buffer += fmt::format(" {}({}) ", quantity, parts.part1);
}

void write_temperature_card(RunContext& ctx, std::string_view temperature_text) {
  ctx.line_buffer = ".TEMP ";
  const SlashParts parts = slash_split(temperature_text);
  if (!parts.part2.empty() && !parts.part3.empty()) {
    const float high = static_cast<float>(leading_double(parts.part1));
    const float low = static_cast<float>(leading_double(parts.part2));
    const float step = static_cast<float>(leading_double(parts.part3));
    // Adding 0 turns a truncated -0 into 0, which is written "0".
    float t = std::trunc(low) + 0.0f;
    while (t <= high) {
      ctx.line_buffer += fmt::format("{:.0f} ", t);
      // A long list is folded as it grows, exactly where the whole card would fold.
      if (ctx.line_buffer.size() > kDeckLineWidth) {
        write_line(ctx);
        if (ctx.io_error == kIoError) break;  // the deck cannot be written: stop listing
      }
      const float next = std::trunc(t + step) + 0.0f;
      if (!(next > t)) break;  // a step that does not raise the temperature ends the list
      t = next;
    }
  } else {
    ctx.line_buffer += parts.part1;
  }
  write_whole_line(ctx);
}

}  // namespace qlx::exporter::analysis

#include "exporter/sources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "console/leading_number.h"
#include "console/name_table.h"
#include "console/text.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_lines.h"
#include "exporter/element_rules.h"
#include "exporter/element_walk.h"
#include "exporter/line_piece.h"
#include "exporter/model_table.h"
#include "exporter/run_context.h"
#include "exporter/spice_number.h"

namespace qlx::exporter {

namespace {

bool names_pair(int first, int second, int a, int b) {
  return (a == first && b == second) || (a == second && b == first);
}

// "n1/n2" read as two numbers where the text stands: the parts before the first and
// the second '/' (a missing part reads as 0).
std::pair<int, int> numbered_pair(std::string_view specification) {
  // Each number is read where it stands, up to its '/' or the end (parse_number of
  // that part): the texts are a few characters, looked through without a call.
  const char* p = specification.data();
  const char* const end = p + specification.size();
  const auto part_end = [end](const char* from) {
    while (from != end && *from != '/') ++from;
    return from;
  };
  const char* const slash = part_end(p);
  short first = 0;
  console::scan_number(p, slash, first);
  if (slash == end) return {first, 0};
  short second = 0;
  console::scan_number(slash + 1, part_end(slash + 1), second);
  return {first, second};
}

// The node number as append_int writes it, at `out`, which has room for 9 bytes (a
// minus sign, then one 8-byte store); returns the end. The digits are moved to the
// front of a little-endian word (console/name_table.h asserts the byte order).
constexpr std::size_t kNodeRoom = 9;
char* write_node(char* out, std::int16_t node) {
  if (node < 0) *out++ = '-';
  // The digits (at most five) are made at the end of a word and stored in one go.
  char digits[8] = {};
  char* const end = digits + sizeof digits;
  const char* start = write_digits_before(end, static_cast<unsigned>(node < 0 ? -node : node));
  const auto size = static_cast<std::size_t>(end - start);
  std::uint64_t word;
  std::memcpy(&word, digits, 8);
  word >>= 8 * (8 - size);  // the digits moved to the front
  std::memcpy(out, &word, 8);
  return out + size;
}

// A number as append_int writes an int16: a '-' only before a digit other than 0, no
// leading zero. Takes it off the front of the text.
bool take_written_number(std::string_view& text, std::int16_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const std::size_t first_digit = i;
  long number = 0;
  while (i < text.size() && i - first_digit < 6 && text[i] >= '0' && text[i] <= '9') number = number * 10 + (text[i++] - '0');
  const std::size_t digits = i - first_digit;
  if (digits == 0 || (text[first_digit] == '0' && (digits > 1 || negative))) return false;
  if (negative) number = -number;
  if (number < -32768 || number > 32767) return false;
  value = static_cast<std::int16_t>(number);
  text.remove_prefix(i);
  return true;
}

// Whether the text is "n1/n2" as BranchTable::add(name, n1, n2) writes the two nodes.
bool written_pair(std::string_view text, std::int16_t& node1, std::int16_t& node2) {
  if (!take_written_number(text, node1) || text.empty() || text[0] != '/') return false;
  text.remove_prefix(1);
  return take_written_number(text, node2) && text.empty();
}

struct SameByte {
  char operator()(char ch) const { return ch; }
};
constexpr SameByte same_byte;

}  // namespace

BranchTable::BranchTable(std::initializer_list<std::string_view> entries) {
  for (std::string_view entry : entries) add(entry);
}

void BranchTable::add_with_text(std::string_view name, std::int16_t node1, std::int16_t node2) {
  const std::size_t start = text_.size();
  text_ += name;
  Entry& added = entries_.emplace_back();
  added.start = static_cast<std::uint32_t>(start);
  // Element names are a few characters: looked through without a call.
  std::size_t slash = 0;
  while (slash < name.size() && name[slash] != '/') ++slash;
  if (slash < name.size()) {
    // A name with a '/' in it makes an entry whose node text starts inside the name:
    // kept as its text.
    // Room for "/-32768/-32768" and the last node's word.
    std::array<char, 24> nodes;
    char* end = nodes.data();
    *end++ = '/';
    end = write_node(end, node1);
    *end++ = '/';
    end = write_node(end, node2);
    text_.append(nodes.data(), static_cast<std::size_t>(end - nodes.data()));
    added.size = static_cast<std::uint32_t>(text_.size() - start);
    added.slash = static_cast<std::uint32_t>(slash);
    // The node text ends in the second node's last digit: no trailing blanks.
    added.trimmed = added.size - added.slash - 1;
    // Its first number is read from the rest of the name; when that holds no '/', the
    // second is the first node as written, which reads back as itself.
    const std::string_view rest = name.substr(slash + 1);
    std::size_t more = 0;
    while (more < rest.size() && rest[more] != '/') ++more;
    if (more == rest.size()) {
      index_text_entry({console::parse_number(rest), node1});
    } else {
      index_text_entry(numbered_pair(stored_node_text(added)));
    }
    return;
  }
  // A long name without a '/': the node text is the two numbers as written.
  added.size = static_cast<std::uint32_t>(name.size());
  added.by_nodes = true;
  added.node1 = node1;
  added.node2 = node2;
  index_last(name.size(), pair_key(node1, node2));
}

void BranchTable::add(std::string_view entry) {
  const std::size_t start = text_.size();
  text_ += entry;
  entries_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(entry.size())});
  index_last(entry.find('/'));
}

// Indexes the entry just added as a text, whose first '/' is at `slash`, by the node
// pair its node text's numbers name and by its node text without trailing blanks.
void BranchTable::index_last(std::size_t slash) {
  Entry& added = entries_.back();
  if (slash == std::string_view::npos) {
    added.slash = added.size;
    return;  // names no nodes: never found
  }
  added.slash = static_cast<std::uint32_t>(slash);  // stored_node_text needs it now
  const std::string_view nodes = stored_node_text(added);
  added.trimmed = static_cast<std::uint32_t>(without_trailing_blanks(nodes).size());
  index_text_entry(numbered_pair(nodes));
}

void BranchTable::index_text_entry(std::pair<int, int> pair) {
  const Entry& added = entries_.back();
  index_last(added.slash, pair_key(pair.first, pair.second));
  const int index = size() - 1;
  const std::string_view text = stored_node_text(entries_.back()).substr(0, entries_.back().trimmed);
  const std::uint64_t hash = text_hash(text, same_byte);
  if (first_stored_with_text(text, hash) < 0) by_text_.insert(hash, index);
}

int BranchTable::first_of_pair(std::uint64_t pair) const {
  const std::uint32_t first = by_pair_.find(pair);
  return first == NumberIndex::kNone ? -1 : static_cast<int>(first);
}

int BranchTable::first_by_nodes(std::int16_t node1, std::int16_t node2) const {
  for (int e = first_of_pair(pair_key(node1, node2)); e >= 0; e = next_numbered(e)) {
    const Entry& entry = entries_[static_cast<std::size_t>(e)];
    if (entry.by_nodes && entry.node1 == node1 && entry.node2 == node2) return e;
  }
  return -1;
}

void BranchTable::clear() {
  text_.clear();
  entries_.clear();
  by_pair_.clear();
  by_text_.clear();
}

std::string_view BranchTable::stored_text(const Entry& e) const {
  if (name_kept(e)) return {e.name.data(), e.size};
  return std::string_view(text_).substr(e.start, e.size);
}

std::string_view BranchTable::stored_node_text(const Entry& e) const {
  if (e.slash >= e.size) return {};
  return std::string_view(text_).substr(e.start + e.slash + 1, e.size - e.slash - 1);
}

std::string BranchTable::entry(int entry) const {
  const Entry& e = entries_[static_cast<std::size_t>(entry)];
  std::string text(stored_text(e));
  if (e.by_nodes) {
    NodeTextBuffer buffer;
    text += '/';
    text += node_text(entry, buffer);
  }
  return text;
}

std::vector<std::string> BranchTable::entries() const {
  std::vector<std::string> texts;
  for (int e = 0; e < size(); ++e) texts.push_back(entry(e));
  return texts;
}

std::string_view BranchTable::name(int entry) const {
  const Entry& e = entries_[static_cast<std::size_t>(entry)];
  return stored_text(e).substr(0, e.slash);
}

std::string_view BranchTable::node_text(int entry, NodeTextBuffer& buffer) const {
  const Entry& e = entries_[static_cast<std::size_t>(entry)];
  if (!e.by_nodes) return stored_node_text(e);
  // "-32768/" takes 7 bytes before the second node's room.
  static_assert(std::tuple_size_v<NodeTextBuffer> >= 7 + kNodeRoom);
  char* end = write_node(buffer.data(), e.node1);
  *end++ = '/';
  end = write_node(end, e.node2);
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

std::string BranchTable::node_text(int entry) const {
  NodeTextBuffer buffer;
  return std::string(node_text(entry, buffer));
}

int BranchTable::first_stored_with_text(std::string_view text) const {
  return first_stored_with_text(text, text_hash(text, same_byte));
}

int BranchTable::first_stored_with_text(std::string_view text, std::uint64_t hash) const {
  return by_text_.find(hash, [&](int e) {
    const Entry& entry = entries_[static_cast<std::size_t>(e)];
    return stored_node_text(entry).substr(0, entry.trimmed) == text;
  });
}

int BranchTable::first_numbered(int a, int b) const { return first_of_pair(pair_key(a, b)); }

int BranchTable::first_with_text(std::string_view text) const {
  int found = first_stored_with_text(text);
  // An entry added by its nodes has the text of the two numbers as written, and only
  // that text: the pair a text of that form reads as finds it.
  std::int16_t node1 = 0, node2 = 0;
  if (written_pair(text, node1, node2)) {
    const int by_nodes = first_by_nodes(node1, node2);
    if (by_nodes >= 0 && (found < 0 || by_nodes < found)) found = by_nodes;
  }
  return found;
}

bool LabelIndex::built_from(const NodeLabelList& labels) const {
  if (labels_ != &labels || built_.size() != labels.entries.size()) return false;
  for (std::size_t k = 0; k < built_.size(); ++k) {
    if (built_[k].node != labels.entries[k].node || built_[k].text != labels.entries[k].text) return false;
  }
  return true;
}

void LabelIndex::build(const NodeLabelList& labels) {
  // The main circuit's labels stay the same from walk to walk: the index stays too.
  if (built_from(labels)) return;
  labels_ = &labels;
  built_ = labels.entries;
  by_text_.clear();
  by_node_.clear();
  has_node_pair_text_ = false;
  for (int k = 0; k < labels.count(); ++k) {
    const NodeLabel& label = labels.entries[static_cast<std::size_t>(k)];
    if (!first_with_text(label.text)) by_text_.insert(text_hash(label.text, same_byte), k);
    by_node_.emplace_back(label.node, k);
    std::int16_t node1 = 0, node2 = 0;
    if (written_pair(label.text, node1, node2)) has_node_pair_text_ = true;
  }
  std::sort(by_node_.begin(), by_node_.end());
  // The labels of each node that is not negative, found without a search.
  node_ranges_.clear();
  for (std::size_t k = 0; k < by_node_.size(); ++k) {
    const int node = by_node_[k].first;
    if (node < 0) continue;
    const auto at = static_cast<std::size_t>(node);
    if (at >= node_ranges_.size()) node_ranges_.resize(at + 1, {0, 0});
    if (node_ranges_[at].first == node_ranges_[at].second) node_ranges_[at].first = static_cast<std::uint32_t>(k);
    node_ranges_[at].second = static_cast<std::uint32_t>(k + 1);
  }
}

const NodeLabel* LabelIndex::first_with_text(std::string_view text) const {
  const int k = by_text_.find(text_hash(text, same_byte),
                              [&](int e) { return labels_->entries[static_cast<std::size_t>(e)].text == text; });
  return k < 0 ? nullptr : &labels_->entries[static_cast<std::size_t>(k)];
}

std::pair<const std::pair<int, int>*, const std::pair<int, int>*> LabelIndex::at_node(int node) const {
  if (node >= 0) {
    const auto at = static_cast<std::size_t>(node);
    if (at >= node_ranges_.size()) return {by_node_.data(), by_node_.data()};
    return {by_node_.data() + node_ranges_[at].first, by_node_.data() + node_ranges_[at].second};
  }
  const auto first = std::lower_bound(by_node_.begin(), by_node_.end(), std::pair<int, int>(node, -1));
  auto last = first;
  while (last != by_node_.end() && last->first == node) ++last;
  return {by_node_.data() + (first - by_node_.begin()), by_node_.data() + (last - by_node_.begin())};
}

bool node_specification_match(const LabelIndex& main_labels, std::string_view specification, int a, int b) {
  if (const NodeLabel* label = main_labels.first_with_text(without_trailing_blanks(specification)))
    return names_pair(label->node, 0, a, b);
  const auto [first, second] = numbered_pair(specification);
  return names_pair(first, second, a, b);
}

// The first entry whose node text names (a, b) by node_specification_match: the first
// of those whose numbers name the pair (unless their text is a label's that does not),
// or of those whose text is that of the first label of its text, when that label names
// the pair (a label names (node, 0)), whichever comes first.
std::string_view branch_lookup(const LabelIndex& labels, const BranchTable& table, int a, int b) {
  int found = table.size();
  BranchTable::NodeTextBuffer buffer;
  for (int entry = table.first_numbered(a, b); entry >= 0; entry = table.next_numbered(entry)) {
    // An entry added by its nodes has a text no label has unless some label's text is a
    // node pair: then it names the pair its numbers name, without its text.
    if (table.added_by_nodes(entry) && !labels.has_node_pair_text()) {
      found = entry;
      break;
    }
    const NodeLabel* label = labels.first_with_text(without_trailing_blanks(table.node_text(entry, buffer)));
    if (!label || names_pair(label->node, 0, a, b)) {
      found = entry;
      break;
    }
  }
  if (a == 0 || b == 0) {
    // The labels that name (a, b): those at the other node.
    const auto [first, last] = labels.at_node(a == 0 ? b : a);
    for (const auto* at = first; at != last; ++at) {
      const NodeLabel& label = labels.labels().entries[static_cast<std::size_t>(at->second)];
      const int named = table.first_with_text(label.text);
      if (named < 0 || named >= found) continue;
      const NodeLabel* first_of_text = labels.first_with_text(label.text);
      if (names_pair(first_of_text->node, 0, a, b)) found = named;
    }
  }
  if (found == table.size()) return kNotFound;
  return table.name(found);
}

std::string branch_lookup(const NodeLabelList& main_labels, const BranchTable& table, int a, int b) {
  LabelIndex labels;
  labels.build(main_labels);
  return std::string(branch_lookup(labels, table, a, b));
}

void plain_source_line(RunContext& ctx, const Component& c, const formats::ElementClassRow& row) {
  const SlashViews parts = slash_parts(c.attribute_text);
  LineText line(ctx.deck.line_buffer);
  const bool ac_input = add_element_prefix(ctx, line, c, row.node_list);
  line.add(parts.part1);
  if (ac_input) line.add(" AC 1 ");
  ctx.deck.write_line_text(line);
}

namespace {

// Looks the component's text up in a source model kind.
AliasLookup source_record(RunContext& ctx, const Component& c, int kind) {
  return lookup_alias(ctx.library, kind, c.attribute_text);
}

// source_record of a polynomial source: the record the walk found, when the alias
// index is still the one it was found in and the file can be made current again without
// a load; else the text is looked up again.
AliasLookup polynomial_record(RunContext& ctx, const Component& c, int component) {
  const std::vector<std::int16_t>& found = ctx.walk.poly_records;
  const auto at = static_cast<std::size_t>(component);
  if (at < found.size() && found[at] >= 0 && ctx.walk.poly_records_of == ctx.library.alias_source &&
      make_loaded_file_current(ctx.library, formats::kPol)) {
    AliasLookup lookup;
    lookup.status = AliasStatus::kFound;
    lookup.record = found[at];
    return lookup;
  }
  return source_record(ctx, c, formats::kPol);
}

}  // namespace

Status pulse_source_line(RunContext& ctx, const Component& c) {
  const AliasLookup lookup = source_record(ctx, c, formats::kPul);
  if (lookup.status != AliasStatus::kFound) return missing_model(ctx.deck, lookup);
  RecordTexts::Text& values = record_text(ctx, RecordTexts::kPulseValues, lookup.record);
  if (!values.made) {
    std::array<float, 7> times{};
    for (int p = 0; p < 7; ++p) times[static_cast<std::size_t>(p)] = parameter(ctx.library, 0, p, lookup.record);
    for (float v : pulse_values(times)) ctx.deck.append_value(values.text, " ", v);
    values.made = true;
  }
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, formats::element_class_row(formats::kClassPulseSource).node_list);
  const Brackets& brackets = ctx.dialect().pulse;
  line.add(" PULSE ").add(brackets.open).add(values.text).add(brackets.close);
  ctx.deck.write_line_text(line);
  return Status::ok();
}

Status sine_source_line(RunContext& ctx, const Component& c) {
  const AliasLookup lookup = source_record(ctx, c, formats::kSin);
  if (lookup.status != AliasStatus::kFound) return missing_model(ctx.deck, lookup);
  auto value = [&](int p) { return parameter(ctx.library, 0, p, lookup.record); };
  const float resistance = value(4);
  if (resistance > 1.0f) {
    // The warning's first line names the record's resistance: made once.
    RecordTexts::Text& warning = record_text(ctx, RecordTexts::kSineWarning, lookup.record);
    if (!warning.made) {
      warning.text = "* Warning: SPICE does not include the ";
      append_g(warning.text, static_cast<double>(resistance));
      warning.text += " OHMS Resistance found in the QLX";
      warning.made = true;
    }
    ctx.deck.write_text_line(warning.text);
    ctx.deck.write_text_line("* Library of the following Sine Source. Your SPICE output may vary slightly.");
  }
  // Offset, amplitude, frequency and the delay of the phase: the record's text, made
  // once (the warning's lines above may have used the deck's buffer).
  RecordTexts::Text& values = record_text(ctx, RecordTexts::kSineValues, lookup.record);
  if (!values.made) {
    const float frequency = value(0);
    const float delay = sine_delay(value(3), frequency);
    for (float v : {value(2), value(1), frequency, delay}) ctx.deck.append_value(values.text, " ", v);
    values.made = true;
  }
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, formats::element_class_row(formats::kClassSineSource).node_list);
  const Brackets& brackets = ctx.dialect().sine;
  line.add("SIN ").add(brackets.open).add(values.text).add(' ').add(brackets.close);
  ctx.deck.write_line_text(line);
  return Status::ok();
}

namespace {

// What a polynomial source takes from its record beside the coefficients' text, kept in
// the text's flags: the POLY(1) form, the operator warning, and the controlled source
// class in the bits above them.
constexpr std::uint8_t kPolyForm = 1;
constexpr std::uint8_t kOperatorWarning = 2;
constexpr int kPolyClassShift = 2;
constexpr int kPolyClasses[] = {formats::kClassVccs, formats::kClassCccs, formats::kClassVcvs, formats::kClassCcvs};

// The coefficients' text and the flags of a polynomial source's record.
void make_polynomial_text(RunContext& ctx, int record, RecordTexts::Text& made) {
  std::array<float, 9> p{};
  for (int j = 0; j < 9; ++j) p[static_cast<std::size_t>(j)] = parameter(ctx.library, 0, j, record);
  const PolyCoefficients coefficients = poly_coefficients(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
  // The source kind: 0 voltage-controlled current, 1 current-controlled current,
  // 2 voltage-controlled voltage, anything else current-controlled voltage source.
  const double kind = std::floor(static_cast<double>(p[8]));
  int source_class = 3;
  bool warning = false;
  if (kind == 0.0 || kind == 2.0) {
    warning = p[7] != 0.0f;
    source_class = static_cast<int>(kind);
  } else if (kind == 1.0) {
    source_class = 1;
  }
  made.flags = static_cast<std::uint8_t>((coefficients.poly_form ? kPolyForm : 0) |
                                         (warning ? kOperatorWarning : 0) | (source_class << kPolyClassShift));
  if (coefficients.poly_form) {
    for (int j = 0; j <= coefficients.highest; ++j)
      ctx.deck.append_value(made.text, " ", coefficients.c[static_cast<std::size_t>(j)]);
  } else if (p[0] != 0.0f) {
    ctx.deck.append_value(made.text, " ", p[0]);
  } else {
    made.text += " 1";
  }
  made.made = true;
}

}  // namespace

Status polynomial_source_line(RunContext& ctx, const Component& c, int component, bool& linear_form) {
  const AliasLookup lookup = polynomial_record(ctx, c, component);
  if (lookup.status != AliasStatus::kFound) return missing_model(ctx.deck, lookup);
  RecordTexts::Text& values = record_text(ctx, RecordTexts::kPolyValues, lookup.record);
  if (!values.made) make_polynomial_text(ctx, lookup.record, values);
  linear_form = (values.flags & kPolyForm) == 0;
  if ((values.flags & kOperatorWarning) != 0) {
    ctx.deck.write_text_line("* The input operator of the next Poly Source can only be a voltage difference.");
    ctx.deck.write_text_line("* The output of the SPICE program may differ.");
  }
  // The line takes the node list of the controlled source the record describes.
  const int source_class = kPolyClasses[values.flags >> kPolyClassShift];
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, formats::element_class_row(source_class).node_list, linear_form);
  line.add(values.text);
  ctx.deck.write_line_text(line);
  return Status::ok();
}

void switch_line(RunContext& ctx, const Component& c) {
  if (!ctx.dialect().switch_elements) {
    ctx.deck.line_buffer = ctx.dialect().no_switch_comment;
    return;
  }
  // Switches start from their initial conditions, so the transient card asks for UIC.
  if (ctx.main_circuit) ctx.inputs.uic_request = true;
  const std::string& text = c.attribute_text;
  const char first = text.empty() ? '\0' : text[0];
  if (first == 'V' || first == 'I') {
    LineText line(ctx.deck.line_buffer);
    if (first == 'V') {
      add_element_prefix(ctx, line, c, formats::NodeList::kFour);
      line.add(generated_model_name(ctx.models, ctx.walk.name_counters, kLetterS, text));
    } else {
      add_element_prefix(ctx, line, c, formats::NodeList::kControlled);
      line.add(generated_model_name(ctx.models, ctx.walk.name_counters, kLetterW, text));
    }
    ctx.deck.write_line_text(line);
  } else {
    ctx.deck.line_buffer = "* No model for Time Dependent Switches exists.";
  }
}

void transmission_line(RunContext& ctx, const Component& c) {
  const std::string& text = c.attribute_text;
  // What follows the nodes comes from the text alone: made once per text and run.
  const std::string* end = ctx.walk.line_ends.find(text);
  if (end == nullptr) {
    const SlashViews parts = slash_parts(text);
    std::string made;
    if (!parts.part1.empty() && !parts.part2.empty() && !parts.part3.empty()) {
      // The delay is the line's length times its delay per unit length.
      const double delay = spice_number(parts.part1) * spice_number(parts.part2);
      made = " Z0=";
      made += parts.part3;
      made += " TD=";
      append_g(made, delay);
    }
    end = &ctx.walk.line_ends.add(text, std::move(made));
  }
  if (end->empty()) {
    ctx.deck.line_buffer = "* Parameters not fully specified for Transmission Lines. Check the circuit.";
    return;
  }
  LineText line(ctx.deck.line_buffer);
  add_element_prefix(ctx, line, c, formats::element_class_row(formats::kClassTransmissionLine).node_list);
  line.add(*end);
  ctx.deck.write_line_text(line);
}

}  // namespace qlx::exporter

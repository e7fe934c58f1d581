#include "exporter/element_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "console/text.h"
#include "exporter/deck.h"
#include "exporter/element_lines.h"
#include "exporter/element_pass.h"
#include "exporter/element_rules.h"
#include "exporter/line_piece.h"
#include "exporter/ngspice_names.h"
#include "exporter/run_context.h"
#include "formats/element_classes.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The letter table index of a SPICE element letter.
int letter_index(char letter) { return static_cast<int>(kLetterTable.find(letter)); }

// The derived name of a text whose second and last characters are not both digits:
// the text with the letter in front (unless `prefixed` is false) and as many "A"s as
// make it a name not taken, which it then joins.
void untaken_name(TakenNames& taken, std::string& name, char letter, bool prefixed, std::string_view text,
                  std::size_t size) {
  // The smallest number of "A"s that makes the name one no earlier element has; adding
  // it is what tells it is new. Put together packed in two words while it fits them
  // and stored once, else in the name itself.
  if (size <= console::kPackedNameBytes) {
    console::PackedName packed = console::pack_name(text);
    if (prefixed) {
      // The text takes at most 15 bytes: moved up one byte, its highest byte is zero.
      packed.high = packed.high << 8 | packed.low >> 56;
      packed.low = packed.low << 8 | static_cast<unsigned char>(letter);
    }
    // Its upper-case form is what is added; each "A" goes into both.
    console::PackedName upper{console::upper_word(packed.low), console::upper_word(packed.high)};
    std::size_t end = size;
    bool added = taken.add_upper(upper, end);
    while (!added && end < console::kPackedNameBytes) {
      const std::uint64_t a = std::uint64_t{'A'} << (8 * (end % 8));
      (end < 8 ? packed.low : packed.high) |= a;
      (end < 8 ? upper.low : upper.high) |= a;
      added = taken.add_upper(upper, ++end);
    }
    char bytes[console::kPackedNameBytes];
    std::memcpy(bytes, &packed.low, 8);
    std::memcpy(bytes + 8, &packed.high, 8);
    name.assign(bytes, end);
    if (added) return;
    // Taken up to 16 bytes: the name grows on.
    do name += 'A';
    while (!taken.add(name));
    return;
  }
  name.clear();
  if (prefixed) name += letter;
  name += text;
  while (!taken.add(name)) name += 'A';
}

// derived_name stored in `name`. Inlined where the walk names a component: a generated
// name, nearly half of them, is then made without a call.
[[gnu::always_inline]] inline bool name_from_text(WalkTables& walk, std::string& name, int letter_index,
                                                  std::string_view text) {
  const char letter = kLetterTable.at(static_cast<std::size_t>(letter_index));
  const bool prefixed = text.empty() || text.front() != letter;
  const std::size_t size = text.size() + (prefixed ? 1 : 0);
  const char second = size < 2 ? '\0' : prefixed ? text[0] : text[1];
  const char last = text.empty() ? letter : text.back();
  if (size >= 2 && is_digit(second) && is_digit(last)) {
    name.clear();
    name.append(walk.generated_names.next(walk.name_counters, letter_index));
    return false;
  }
  untaken_name(walk.taken_names, name, letter, prefixed, text, size);
  return true;
}

// Names component i by the RLC check: a text that names an RLC entry takes the entry's
// value and a generated name; any other text gives a derived name. Inlined where the
// walk names a component: most components are named by it.
[[gnu::always_inline]] inline void rlc_check(RunContext& ctx, int i, Component& c, int letter,
                                             const formats::ElementClassRow& row) {
  // An inductor is recorded by its text before any replacement.
  if (row.number == formats::kClassInductor)
    ctx.walk.inductors.push_back({std::string(without_trailing_blanks(c.attribute_text)), i});
  const std::optional<std::string_view> entry = lookup_rlc_value(ctx.library, c.attribute_text);
  if (entry) c.attribute_text.assign(*entry);
  if (row.naming == formats::NamingRule::kSwitchLetter) {
    // A switch's letter follows the text after any replacement: V gives S, I gives W.
    letter = !c.attribute_text.empty() && c.attribute_text[0] == 'I' ? kLetterW : kLetterS;
  }
  if (entry) {
    c.element_name.clear();
    ctx.walk.generated_names.append_next(c.element_name, ctx.walk.name_counters, letter);
  } else {
    // The text was not replaced.
    name_from_text(ctx.walk, c.element_name, letter, without_trailing_blanks(c.attribute_text));
  }
}

// Names a polynomial source by the letter its library record gives. A text the library
// does not name leaves the source unnamed (its element line is the lookup's comment).
Status library_letter_rule(RunContext& ctx, int i, Component& c, const formats::ElementClassRow& row) {
  const AliasLookup lookup = lookup_alias(ctx.library, row.model_kind, c.attribute_text);
  if (lookup.status == AliasStatus::kFailed) return missing_model(ctx.deck, lookup);
  // An empty text gets its warning now; the not-found comment waits for the element line.
  if (lookup.status == AliasStatus::kNoName) return missing_model(ctx.deck, lookup);
  if (lookup.status != AliasStatus::kFound) return Status::ok();
  if (row.model_kind == formats::kPol)
    ctx.walk.poly_records[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(lookup.record);
  double value = console::round_down(parameter(ctx.library, 0, 8, lookup.record));
  static constexpr int kLetters[] = {kLetterG, kLetterF, kLetterE, kLetterH};
  // A value outside 0..3 is translated as an H source, so it is named as one.
  int letter = value >= 0 && value <= 3 ? kLetters[static_cast<int>(value)] : kLetterH;
  name_from_text(ctx.walk, c.element_name, letter, c.attribute_text);
  return Status::ok();
}

bool registers_branch(const formats::ElementClassRow& row, const Dialect& dialect) {
  switch (row.branch) {
    case formats::Branch::kAlways: return true;
    case formats::Branch::kPrintableInDialect: return dialect.any_element_current;
    case formats::Branch::kNever: return false;
  }
  return false;
}

// Inlined into the walk's loops: it runs for every component.
[[gnu::always_inline]] inline void map_pins(RunContext& ctx, Component& c, const KindPlans::Plan& plan,
                                            const Dialect& dialect) {
  const formats::ElementClassRow& row = *plan.row;
  if (!row.maps_pins()) return;
  if (plan.moves_nodes) {
    // Position k of the SPICE order takes the node its plan names: a pin row's node,
    // the ground beside them, or its own.
    std::array<std::int16_t, kPinRows + 1> from;
    std::memcpy(from.data(), c.pin_nodes.data(), sizeof c.pin_nodes);
    from[KindPlans::kGround] = 0;
    for (std::size_t position = 0; position < 4; ++position)
      c.pin_nodes[position] = from[static_cast<std::size_t>(plan.sources[position])];
  }
  if (registers_branch(row, dialect)) {
    ctx.branch_table().add(c.element_name, c.pin_nodes[0], c.pin_nodes[1]);
  }
}

// Names component i by its element class. Only derived names join the taken names
// (derived_name adds them): every other name is a generated one or none, and a
// generated name, its letter followed by digits, is never a derived name, whose second
// and last characters are never both digits. So no name is compared with a generated
// one, and no two generated names meet, their counters only ever rising. Inlined into
// the walk's loop, which runs it for every component.
[[gnu::always_inline]] inline Status name_component(RunContext& ctx, int i, Component& c, const KindPlans::Plan& plan) {
  const formats::ElementClassRow& row = *plan.row;
  using formats::NamingRule;
  switch (row.naming) {
    case NamingRule::kRlcCheck: rlc_check(ctx, i, c, plan.letter, row); break;
    case NamingRule::kGenerated:
      c.element_name.clear();
      ctx.walk.generated_names.append_next(c.element_name, ctx.walk.name_counters, plan.letter);
      break;
    case NamingRule::kDerived:
      name_from_text(ctx.walk, c.element_name, plan.letter, without_trailing_blanks(c.attribute_text));
      break;
    case NamingRule::kLibraryLetter: return library_letter_rule(ctx, i, c, row);
    case NamingRule::kSwitchLetter:
      // A dialect without switch elements leaves the switch unnamed.
      if (ctx.dialect().switch_elements) rlc_check(ctx, i, c, plan.letter, row);
      break;
    case NamingRule::kUnnamed: break;  // user sources, subcircuits, user functions
  }
  return Status::ok();
}

// Writes the element name in the dialect's plain form, the same on every line that
// names it; the first time a name is changed, a comment gives the original.
void plain_name(RunContext& ctx, int i) {
  std::string& name = ctx.circuit.component(i).element_name;
  if (name.empty()) return;
  const NgspiceNames::Name plain = ctx.walk.plain_names.name_for(name);
  if (plain.changed && plain.first) ctx.deck.write_text_line(renamed_comment(name, plain.name));
  name = plain.name;
}

}  // namespace

void append_generated_name(std::string& out, NameCounters& counters, int letter_index) {
  const auto index = static_cast<std::size_t>(letter_index);
  // A counter only ever rises from 0, so it is never negative.
  const auto number = static_cast<unsigned>(++counters.at(index));
  // The digits, then the letter before them, appended at once.
  char name[16];
  char* start = write_digits_before(name + sizeof name, number);
  *--start = kLetterTable[index];
  out.append(start, static_cast<std::size_t>(name + sizeof name - start));
}

std::string_view GeneratedNames::make(Last& last, std::size_t index, unsigned number) {
  char* const text = last.text.data();
  if (last.number != 0 && last.number + 1 == number) {
    // One added to the digits: trailing 9s become 0s and the digit before them rises.
    // No letter is a '9', so the carry stops at the letter at the latest; then every
    // digit was a 9, and the number gains a leading 1 where the letter stood.
    std::size_t k = kText - 1;
    while (text[k] == '9') text[k--] = '0';
    if (k == last.start) {
      text[k] = '1';
      text[--last.start] = kLetterTable[index];
    } else {
      ++text[k];
    }
  } else {
    char* start = write_digits_before(text + kText, number);
    *--start = kLetterTable[index];
    last.start = static_cast<std::size_t>(start - text);
  }
  last.number = number;
  return {text + last.start, kText - last.start};
}

std::string generated_name(NameCounters& counters, int letter_index) {
  std::string name;
  append_generated_name(name, counters, letter_index);
  return name;
}

std::string prefix_letter(char letter, std::string_view text) {
  std::string name;
  if (text.empty() || text.front() != letter) name += letter;
  name += text;
  return name;
}


namespace {

// The packed upper-case form of a name of at most 16 bytes; inlined, as it is made for
// every name tried.
[[gnu::always_inline]] inline console::PackedName upper_packed(std::string_view name) {
  const console::PackedName packed = console::pack_name(name);
  return {console::upper_word(packed.low), console::upper_word(packed.high)};
}

}  // namespace

void TakenNames::clear() {
  // A new walk number empties every slot; the numbers wrap only after 4 billion walks,
  // and then the slots are emptied for real.
  if (++walk_ == 0) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    walk_ = 1;
  }
  used_ = 0;
  text_.clear();
  names_.clear();
  index_.clear();
}

void TakenNames::grow() {
  std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 256));
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.walk != walk_) continue;
    slots_[slot_of({slot.low, slot.high}, slot.size)] = slot;
  }
}

bool TakenNames::add(std::string_view name) {
  if (name.empty()) return false;
  if (name.size() > console::kPackedNameBytes) return add_long(name);
  return add_packed(console::pack_name(name), name.size());
}

int TakenNames::find_long(std::string_view upper, std::uint64_t hash) const {
  return index_.find(hash, [&](int entry) {
    const auto [start, size] = names_[static_cast<std::size_t>(entry)];
    return std::string_view(text_).substr(start, size) == upper;
  });
}

bool TakenNames::add_long(std::string_view name) {
  // The upper-case form goes at the end of the text first; a name already taken takes
  // it off again.
  const std::size_t start = text_.size();
  text_ += name;
  // Upper-cased in place through a local pointer: a store through a char may alias the
  // string's own members, which text_[k] would then load again for every character.
  char* text = text_.data() + start;
  const std::size_t size = name.size();
  std::uint64_t hash = kEmptyTextHash;  // text_hash of the upper-case form, as it is written
  for (std::size_t k = 0; k < size; ++k) {
    const char upper = platform::upper_char(text[k]);
    text[k] = upper;
    hash = text_hash_step(hash, upper);
  }
  const std::string_view upper = std::string_view(text_).substr(start);
  if (find_long(upper, hash) >= 0) {
    text_.resize(start);
    return false;
  }
  names_.emplace_back(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(name.size()));
  index_.insert(hash, static_cast<int>(names_.size()) - 1);
  return true;
}

bool TakenNames::contains(std::string_view name) const {
  if (name.empty()) return false;
  if (name.size() <= console::kPackedNameBytes) {
    if (slots_.empty()) return false;
    return slots_[slot_of(upper_packed(name), name.size())].walk == walk_;
  }
  const std::uint64_t hash = text_hash(name, platform::upper_char);
  const int entry = index_.find(hash, [&](int e) {
    const auto [start, size] = names_[static_cast<std::size_t>(e)];
    if (size != name.size()) return false;
    for (std::size_t k = 0; k < size; ++k)
      if (text_[start + k] != platform::upper_char(name[k])) return false;
    return true;
  });
  return entry >= 0;
}

KindPlans::Plan KindPlans::make(const KindTable& kinds, int kind) {
  Plan plan;
  plan.row = &kinds.class_row(kind);
  plan.letter = letter_index(plan.row->letter);
  if (!plan.row->maps_pins()) return plan;
  const std::array<int, formats::kPinOrderChars> order = kinds.definitions.spice_pins(kind);
  for (std::size_t position = 0; position < 4; ++position) {
    const int spice_row = plan.row->spice_rows[position];
    if (spice_row < 0) continue;
    const int pin = order[static_cast<std::size_t>(spice_row)];
    plan.sources[position] = pin >= 0 ? static_cast<std::int8_t>(pin) : kGround;
    if (plan.sources[position] != static_cast<std::int8_t>(position)) plan.moves_nodes = true;
  }
  return plan;
}

namespace {

// "  n" of a node number in the low bytes of a word, zeros after it.
std::uint64_t node_text(std::int16_t node) {
  char text[8] = {' ', ' '};
  LinePiece number;
  number.add_number(node);
  const std::string_view digits = number.view();
  std::memcpy(text + 2, digits.data(), digits.size());
  std::uint64_t word = 0;
  std::memcpy(&word, text, 2 + digits.size());
  return word;
}

}  // namespace

char* NodeTexts::write_new(char* out, std::int16_t node) {
  const std::uint64_t text = node_text(node);
  const auto size = static_cast<std::size_t>(71 - std::countl_zero(text)) / 8;
  std::memcpy(out, &text, 8);
  if (node >= 0) {
    const auto at = static_cast<std::size_t>(node);
    if (at >= texts_.size()) texts_.resize(at + 1);
    texts_[at] = text | static_cast<std::uint64_t>(size) << 56;
  }
  return out + size;
}

bool derived_name(WalkTables& walk, CircuitModel& circuit, int letter_index, std::string_view text, int component) {
  // Stored in the component's own name, which keeps its storage from walk to walk.
  return name_from_text(walk, circuit.component(component).element_name, letter_index, text);
}

Status walk_elements(RunContext& ctx, int cell, int slot) {
  // What the circuit reader could not store is said first.
  for (const std::string& note : ctx.circuit.left_out) {
    ctx.deck.write_text_line(note);
    if (ctx.deck.write_failed()) return Status::failed(ctx.deck.path());
  }
  ctx.circuit.left_out.clear();

  ctx.walk.subcircuit_branches.clear();
  ctx.walk.inductors.clear();
  int count = ctx.circuit.count(cell);
  // Components 1..count, reached without a range check each (the last one checked).
  if (count > 0) (void)ctx.circuit.component(count);
  Component* const components = ctx.circuit.components.data();
  ctx.walk.taken_names.clear();
  ctx.walk.poly_records.assign(static_cast<std::size_t>(count < 0 ? 0 : count) + 1, -1);
  ctx.walk.poly_records_of = ctx.library.alias_source;
  const Dialect& dialect = ctx.dialect();  // looked up once for the walk
  for (int i = 1; i <= count; ++i) {
    Component& c = components[i];
    // Naming looks at no other component's name: each is emptied as it is reached.
    c.element_name.clear();
    const KindPlans::Plan& plan = ctx.walk.kind_plans.of(ctx.kinds, c.kind);
    if (Status named = name_component(ctx, i, c, plan); named.is_failed()) {
      // The walk ends here: the components not reached are left unnamed.
      for (int k = i + 1; k <= count; ++k) components[k].element_name.clear();
      return named;
    }
    if (!dialect.plain_names) map_pins(ctx, c, plan, dialect);
  }
  // Plain names are given once every name is unique, so that two names never meet in
  // one plain form; the branch table then holds the plain names.
  if (dialect.plain_names) {
    for (int i = 1; i <= count; ++i) {
      plain_name(ctx, i);
      Component& c = components[i];
      map_pins(ctx, c, ctx.walk.kind_plans.of(ctx.kinds, c.kind), dialect);
    }
  }
  return element_pass(ctx, cell, slot);
}

}  // namespace qlx::exporter

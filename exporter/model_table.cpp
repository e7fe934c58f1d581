#include "exporter/model_table.h"

#include <algorithm>
#include <optional>

#include "exporter/element_rules.h"
#include "exporter/element_walk.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

using platform::equal_ignoring_case;

constexpr int kModelNameLength = 8;

char type_letter(std::string_view type_text) { return type_text.empty() ? '\0' : type_text[0]; }

// The upper-case form of the text, in the index's buffer.
std::string_view upper_in(ModelTableIndex& index, std::string_view text) {
  index.upper.assign(text);
  for (char& c : index.upper) c = platform::upper_char(c);
  return index.upper;
}

// The text among the index's texts, added when it is new. The texts are a few type
// words and library names.
std::string_view kept_text(ModelTableIndex& index, std::string_view text) {
  for (const std::string& kept : index.texts)
    if (same_key(kept, text)) return kept;
  return index.texts.emplace_back(text);
}

// The number of a library other than the one named last, which it becomes.
std::uint32_t new_library_number(ModelTableIndex& index, std::string_view library) {
  const auto next = static_cast<std::uint32_t>(index.libraries.size());
  const std::uint32_t number = index.libraries.find_or_add(upper_in(index, library), next);
  index.last_library = kept_text(index, library);
  index.last_library_number = number;
  index.has_last_library = true;
  return number;
}

// One number per library name, by its upper-case form: library names are file names,
// which the system reads ignoring case. Inlined for the library named last, which the
// elements of a circuit all name.
[[gnu::always_inline]] inline std::uint32_t library_number(ModelTableIndex& index, std::string_view library) {
  if (index.has_last_library && same_key(index.last_library, library)) return index.last_library_number;
  return new_library_number(index, library);
}

// One record of one library under one kind and type letter. A model without a type
// letter denotes no other model: its key is 0, which no registered model has.
std::uint64_t model_key(std::uint32_t library, std::int16_t code, std::int16_t record, char letter) {
  if (letter == '\0') return 0;
  return std::uint64_t{library} << 40 | std::uint64_t{static_cast<std::uint16_t>(code)} << 24 |
         std::uint64_t{static_cast<std::uint16_t>(record)} << 8 | static_cast<unsigned char>(letter);
}

// The element of the list at the position, when it is still there and holds what was
// put there.
template <class Item, class Holds>
const Item* still_there(const std::vector<Item>& list, std::size_t position, Holds holds) {
  if (position >= list.size()) return nullptr;
  const Item& item = list[position];
  return holds(item) ? &item : nullptr;
}

bool name_taken(ModelTable& models, std::string_view name) {
  const std::uint32_t found = models.index.given_names.find(upper_in(models.index, name));
  return found != KeyIndex::kNone &&
         still_there(models.given_names, found,
                     [&](const GivenModelName& given) { return equal_ignoring_case(given.name, name); }) != nullptr;
}

// The name among the table's names, added at their end.
std::string_view kept_name(ModelTable& models, std::string_view name) { return models.names.emplace_back(name); }

// The name with a letter after its end (in place of its last character at 8), or, once
// the letters are used up, a number: the first such name no model of the deck has.
std::string own_name(ModelTable& models, std::string_view name) {
  for (int n = 0;; ++n) {
    const std::string suffix = n < 26 ? std::string(1, static_cast<char>('A' + n)) : std::to_string(n - 25);
    std::string candidate(name.substr(0, std::min(name.size(), kModelNameLength - suffix.size())));
    candidate += suffix;
    if (!name_taken(models, candidate)) return candidate;
  }
}

// "* Model NAME of LIBRARY is named OWN: NAME names another model.", made in `comment`.
std::string_view own_name_comment(std::string& comment, std::string_view name, std::string_view library,
                                  std::string_view own) {
  comment.assign("* Model ");
  comment += name;
  comment += " of ";
  comment += library;
  comment += " is named ";
  comment += own;
  comment += ": ";
  comment += name;
  comment += " names another model.";
  return comment;
}

}  // namespace

namespace {

// register_library_model with the requested name made by `name_of` only when the model
// takes it: a model in the table or named before keeps the name it has.
template <class NameOf>
LibraryModelName register_model(ModelTable& models, std::string_view library, std::int16_t code,
                                std::int16_t record, std::string_view type_text, NameOf name_of) {
  ModelTableIndex& index = models.index;
  const char letter = type_letter(type_text);
  const std::uint64_t model = model_key(library_number(index, library), code, record, letter);
  // A model without a type letter is found nowhere: its positions are a scratch pair,
  // made fresh each time.
  std::optional<ModelTableIndex::Positions> scratch;
  ModelTableIndex::Positions* place = nullptr;
  std::uint32_t positions_number = UINT32_MAX;
  if (model == 0) {
    place = &scratch.emplace();
  } else {
    const auto next = static_cast<std::uint32_t>(index.positions.size());
    const std::uint32_t number =
        index.models.find_or_add(model, next);
    if (number == next) index.positions.emplace_back();
    place = &index.positions[number];
    positions_number = number;
  }
  ModelTableIndex::Positions& positions = *place;
  auto holds_model = [&](const auto& item) { return item.model_key == model && model != 0; };
  if (const ModelTableEntry* entry = still_there(models.entries, positions.entry, holds_model))
    return {entry->model_name, {}};
  // A name is copied once, when it is given, among the table's names; the entries and
  // what is returned view that copy.
  positions.entry = static_cast<std::uint32_t>(models.entries.size());
  ModelTableEntry& entry = models.entries.emplace_back();
  std::string_view comment;
  if (const GivenModelName* given = still_there(models.given_names, positions.given_name, holds_model)) {
    entry.model_name = given->name;
  } else {
    const std::string_view name = name_of();
    // name_taken leaves the name's upper-case form in index.upper, which a name taken
    // as it stands is found by.
    std::string_view upper;
    if (name_taken(models, name)) {
      entry.model_name = kept_name(models, own_name(models, name));
      comment = own_name_comment(index.comment, name, library, entry.model_name);
      upper = upper_in(index, entry.model_name);
    } else {
      entry.model_name = kept_name(models, name);
      upper = index.upper;
    }
    positions.given_name = static_cast<std::uint32_t>(models.given_names.size());
    const std::uint32_t position = positions.given_name;
    index.given_names.find_or_add(upper, position) = position;
    models.given_names.push_back({entry.model_name, model});
  }
  // A model keeps its type text from registration to registration; its library is
  // spelled as the one named last, whose kept text library_number found.
  if (!same_key(positions.type_text, type_text)) positions.type_text = kept_text(index, type_text);
  entry.kind_code = code;
  entry.type_text = positions.type_text;
  entry.record = record;
  entry.library = index.last_library;
  entry.model_key = model;
  entry.positions = positions_number;
  return {entry.model_name, comment};
}

}  // namespace

LibraryModelName register_library_model(ModelTable& models, std::string_view library, std::int16_t code,
                                        std::int16_t record, std::string_view type_text, std::string_view name) {
  return register_model(models, library, code, record, type_text, [name] { return name; });
}

LibraryModelName register_library_model_of_text(ModelTable& models, std::string_view library, std::int16_t code,
                                                std::int16_t record, std::string_view type_text,
                                                std::string_view text) {
  ModelNameBuffer buffer;
  return register_model(models, library, code, record, type_text,
                        [&] { return model_name_rule(text, buffer); });
}

namespace {

struct GeneratedKind {
  std::int16_t code;
  std::string_view type_text;
};

// The model kind a generated model of a letter gets; inductors, resistors, capacitors
// and the two switch letters are the only letters that make generated models.
GeneratedKind generated_kind(int letter_index) {
  switch (letter_index) {
    case kLetterL: return {kModelCodeInd, "IND"};
    case kLetterR: return {kModelCodeRes, "RES"};
    case kLetterC: return {kModelCodeCap, "CAP"};
    case kLetterW: return {kModelCodeISwitch, "ISWITCH"};
    default: return {kModelCodeVSwitch, "VSWITCH"};
  }
}

// The number of a generated model name " MOD" + letter + number, as append_int writes
// the number (decimal, a '-' before a negative one, no leading zero); none for any
// other name.
std::optional<long> generated_number(std::string_view name, char letter) {
  constexpr std::string_view kPrefix = " MOD";
  if (name.size() <= kPrefix.size() + 1 || !name.starts_with(kPrefix) || name[kPrefix.size()] != letter)
    return std::nullopt;
  std::string_view digits = name.substr(kPrefix.size() + 1);
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 9 || (digits[0] == '0' && (digits.size() > 1 || negative)))
    return std::nullopt;
  long number = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    number = number * 10 + (ch - '0');
  }
  return negative ? -number : number;
}

// The numbers of the letter's names that the generated model list has given, in one
// pass over the list.
void given_numbers(const ModelTable& models, char letter, std::vector<long>& numbers) {
  numbers.clear();
  // The entries are read through locals: the numbers' growth may otherwise be taken to
  // change them, and their count be worked out again for every model.
  const ModelTableEntry* const entries = models.entries.data();
  const std::size_t count = models.entries.size();
  for (const auto& generated : models.generated) {
    const auto index = static_cast<std::size_t>(generated.model_table_entry);
    if (index >= count) continue;
    if (const auto number = generated_number(entries[index].model_name, letter)) numbers.push_back(*number);
  }
}

}  // namespace

std::string_view generated_model_name(ModelTable& models, const NameCounters& counters, int letter_index,
                                      std::string_view model_text) {
  // The index gives the position a text was put at last; the text is in the list only
  // there, and only while the list still holds it there (its owners empty it).
  const auto next = static_cast<std::uint32_t>(models.generated.size());
  const auto texts = static_cast<std::uint32_t>(models.generated_text_places.size());
  const std::uint32_t text_number = models.generated_texts.find_or_add(model_text, texts);
  if (text_number == texts) models.generated_text_places.emplace_back();
  std::uint32_t& position = models.generated_text_places[text_number].position;
  if (position < next && same_key(models.generated[position].text, model_text))
    return models.entries.at(static_cast<std::size_t>(models.generated[position].model_table_entry)).model_name;
  position = next;

  const char letter = kLetterTable[static_cast<std::size_t>(letter_index)];
  int number = counters[static_cast<std::size_t>(letter_index)] + 9;
  // Distinct texts need distinct names: the counter does not move while one circuit's
  // resistors, capacitors and switches are translated.
  given_numbers(models, letter, models.given_numbers);
  const auto& given = models.given_numbers;
  while (std::find(given.begin(), given.end(), number) != given.end()) ++number;

  const GeneratedKind kind = generated_kind(letter_index);
  ModelTableEntry& entry = models.entries.emplace_back();
  entry.kind_code = kind.code;
  entry.type_text = kind.type_text;
  entry.record = static_cast<std::int16_t>(models.generated.size());
  std::string& name = models.names.emplace_back(" MOD");
  name += letter;
  append_int(name, number);
  entry.model_name = name;
  models.generated.push_back({std::string(model_text), static_cast<int>(models.entries.size()) - 1, text_number});
  return entry.model_name;
}

}  // namespace qlx::exporter

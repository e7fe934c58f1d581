#include "exporter/model_table.h"

#include <algorithm>

#include <fmt/format.h>

#include "exporter/element_walk.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

using platform::equal_ignoring_case;

constexpr int kModelNameLength = 8;
constexpr std::string_view kOwnNameComment = "* Model {} of {} is named {}: {} names another model.";

char type_letter(std::string_view type_text) { return type_text.empty() ? '\0' : type_text[0]; }

// One record of one library under one kind and type letter. Library names are file
// names, which the system reads ignoring case.
struct ModelKey {
  std::string_view library;
  std::int16_t code;
  std::int16_t record;
  char letter;

  bool denotes(std::string_view other_library, std::int16_t other_code, std::int16_t other_record,
               char other_letter) const {
    return code == other_code && record == other_record && letter != '\0' && letter == other_letter &&
           equal_ignoring_case(library, other_library);
  }
};

// One number per library name, by its upper-case form.
std::uint32_t library_number(ModelTableIndex& index, std::string_view library) {
  const auto next = static_cast<std::uint32_t>(index.libraries.size());
  return index.libraries.try_emplace(platform::upper(library), next).first->second;
}

std::uint64_t model_key(std::uint32_t library, const ModelKey& key) {
  return std::uint64_t{library} << 40 | std::uint64_t{static_cast<std::uint16_t>(key.code)} << 24 |
         std::uint64_t{static_cast<std::uint16_t>(key.record)} << 8 | static_cast<unsigned char>(key.letter);
}

// The element of the list at the position the index holds, when it is still there.
template <class Item, class Holds>
const Item* indexed(const std::vector<Item>& list, const auto& positions, const auto& key, Holds holds) {
  const auto found = positions.find(key);
  if (found == positions.end() || found->second >= list.size()) return nullptr;
  const Item& item = list[found->second];
  return holds(item) ? &item : nullptr;
}

bool name_taken(const ModelTable& models, std::string_view name) {
  return indexed(models.given_names, models.index.given_names, platform::upper(name),
                 [&](const GivenModelName& given) { return equal_ignoring_case(given.name, name); }) != nullptr;
}

// The name with a letter after its end (in place of its last character at 8), or, once
// the letters are used up, a number: the first such name no model of the deck has.
std::string own_name(const ModelTable& models, std::string_view name) {
  for (int n = 0;; ++n) {
    const std::string suffix = n < 26 ? std::string(1, static_cast<char>('A' + n)) : std::to_string(n - 25);
    std::string candidate(name.substr(0, std::min(name.size(), kModelNameLength - suffix.size())));
    candidate += suffix;
    if (!name_taken(models, candidate)) return candidate;
  }
}

}  // namespace

LibraryModelName register_library_model(ModelTable& models, std::string_view library, std::int16_t code,
                                        std::int16_t record, std::string_view type_text, std::string_view name) {
  const ModelKey key{library, code, record, type_letter(type_text)};
  const std::uint64_t model = model_key(library_number(models.index, library), key);
  const ModelTableEntry* entry = indexed(models.entries, models.index.entries, model, [&](const ModelTableEntry& e) {
    return e.kind_code > 0 && key.denotes(e.library, e.kind_code, e.record, type_letter(e.type_text));
  });
  if (entry != nullptr) return {entry->model_name, {}};
  LibraryModelName result{std::string(name), {}};
  const GivenModelName* given =
      indexed(models.given_names, models.index.given_models, model, [&](const GivenModelName& g) {
        return key.denotes(g.library, g.kind_code, g.record, g.type_letter);
      });
  if (given != nullptr) {
    result.name = given->name;
  } else {
    if (name_taken(models, name)) {
      result.name = own_name(models, name);
      result.comment = fmt::format(kOwnNameComment, name, library, result.name, name);
    }
    models.index.given_models.insert_or_assign(model, models.given_names.size());
    models.index.given_names.insert_or_assign(platform::upper(result.name), models.given_names.size());
    models.given_names.push_back({result.name, std::string(library), code, record, key.letter});
  }
  models.index.entries.insert_or_assign(model, models.entries.size());
  models.entries.push_back({code, std::string(type_text), record, result.name, std::string(library)});
  return result;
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

bool name_given(const ModelTable& models, std::string_view name) {
  for (const auto& generated : models.generated) {
    const auto index = static_cast<std::size_t>(generated.model_table_entry);
    if (index < models.entries.size() && models.entries[index].model_name == name) return true;
  }
  return false;
}

}  // namespace

std::string generated_model_name(ModelTable& models, const NameCounters& counters, int letter_index,
                                 std::string_view model_text) {
  for (const auto& generated : models.generated) {
    if (generated.text == model_text)
      return models.entries.at(static_cast<std::size_t>(generated.model_table_entry)).model_name;
  }
  const char letter = kLetterTable[static_cast<std::size_t>(letter_index)];
  int number = counters[static_cast<std::size_t>(letter_index)] + 9;
  std::string name = fmt::format(" MOD{}{}", letter, number);
  // Distinct texts need distinct names: the counter does not move while one circuit's
  // resistors, capacitors and switches are translated.
  while (name_given(models, name)) name = fmt::format(" MOD{}{}", letter, ++number);

  const GeneratedKind kind = generated_kind(letter_index);
  models.entries.push_back({kind.code, std::string(kind.type_text), static_cast<std::int16_t>(models.generated.size()),
                            name, std::string()});
  models.generated.push_back({std::string(model_text), static_cast<int>(models.entries.size()) - 1});
  return name;
}

}  // namespace qlx::exporter

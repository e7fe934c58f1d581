#include "exporter/model_table.h"

#include <fmt/format.h>

#include "exporter/element_walk.h"

namespace qlx::exporter {

void register_model(ModelTable& models, std::int16_t code, std::int16_t record, std::string_view type_text,
                    std::string_view name) {
  if (code > 0) {
    for (const auto& entry : models.entries) {
      if (entry.kind_code == code && entry.record == record && !entry.type_text.empty() &&
          !type_text.empty() && entry.type_text[0] == type_text[0])
        return;
    }
  }
  models.entries.push_back({code, std::string(type_text), record, std::string(name)});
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
  register_model(models, kind.code, static_cast<std::int16_t>(models.generated.size()), kind.type_text, name);
  models.generated.push_back({std::string(model_text), static_cast<int>(models.entries.size()) - 1});
  return name;
}

}  // namespace qlx::exporter

// The model table: the models the element lines of a deck name, one .MODEL card each,
// and the generated model list of the models made from element texts (temperature
// coefficients and switch thresholds) with their generated names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/element_walk.h"
#include "formats/library.h"

namespace qlx::exporter {

// Model kind codes of the model table: the library's model kinds and the generated ones.
inline constexpr std::int16_t kModelCodeDiode = formats::kDio;
inline constexpr std::int16_t kModelCodeBipolar = formats::kBjt;
inline constexpr std::int16_t kModelCodeMos = formats::kMos;
inline constexpr std::int16_t kModelCodeJfet = formats::kJft;
inline constexpr std::int16_t kModelCodeRes = -1;
inline constexpr std::int16_t kModelCodeCap = -2;
inline constexpr std::int16_t kModelCodeInd = -3;
inline constexpr std::int16_t kModelCodeISwitch = -4;
inline constexpr std::int16_t kModelCodeVSwitch = -5;

// A model the deck must define: kind code, .MODEL type, record (the alias record of a
// library model, the entry of the generated model list for a generated one) and name.
struct ModelTableEntry {
  std::int16_t kind_code = 0;
  std::string type_text;
  std::int16_t record = 0;
  std::string model_name;
};

struct GeneratedModel {
  std::string text;           // the model text, own copy
  int model_table_entry = 0;
};

struct ModelTable {
  std::vector<ModelTableEntry> entries;  // one .MODEL card each, in this order
  std::vector<GeneratedModel> generated;  // the generated model list
};

// Adds (code, type text, record, name) to the model table unless, for a library model
// (code 1..4), an entry with the same code, record and first type character exists;
// the first registration's name then stays. Generated models (negative codes) are
// always added. The name is stored as given: callers apply the model name rule once,
// so the element line and the card carry the same name.
void register_model(ModelTable& models, std::int16_t code, std::int16_t record, std::string_view type_text,
                    std::string_view name);

// The generated model name of a model text (" MODR11": a blank, MOD, the letter and a
// number), registering the model when the text is new. The first text of a letter is
// numbered by the letter's name counter + 9; a later, different text whose name is
// already in the generated model list takes the next number still free.
std::string generated_model_name(ModelTable& models, const NameCounters& counters, int letter_index,
                                 std::string_view model_text);

}  // namespace qlx::exporter

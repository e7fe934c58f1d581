// The model table: the models the element lines of a deck name, one .MODEL card each,
// and the generated model list of the models made from element texts (temperature
// coefficients and switch thresholds) with their generated names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exporter/run_context.h"

namespace qlx::exporter {

// Model kind codes of the model table: the library's model kinds and the generated ones.
inline constexpr std::int16_t kModelCodeDiode = 1;
inline constexpr std::int16_t kModelCodeBipolar = 2;
inline constexpr std::int16_t kModelCodeMos = 3;
inline constexpr std::int16_t kModelCodeJfet = 4;
inline constexpr std::int16_t kModelCodeRes = -1;
inline constexpr std::int16_t kModelCodeCap = -2;
inline constexpr std::int16_t kModelCodeInd = -3;
inline constexpr std::int16_t kModelCodeISwitch = -4;
inline constexpr std::int16_t kModelCodeVSwitch = -5;

// Adds (code, type text, record, name) to the model table unless, for a library model
// (code 1..4), an entry with the same code, record and first type character exists;
// the first registration's name then stays. Generated models (negative codes) are
// always added. The name is stored as given: callers apply the model name rule once,
// so the element line and the card carry the same name.
void register_model(RunContext& ctx, std::int16_t code, std::int16_t record,
                    std::string_view type_text, std::string_view name);

// The generated model name of a model text (" MODR11": a blank, MOD, the letter and a
// number), registering the model when the text is new. The first text of a letter is
// numbered by the letter's name counter + 9; a later, different text whose name is
// already in the generated model list takes the next number still free.
std::string generated_model_name(RunContext& ctx, int letter_index, std::string_view model_text);

// Appends the generated model name of the model text to the line buffer.
void append_generated_model_reference(RunContext& ctx, int letter_index, std::string_view model_text);

}  // namespace qlx::exporter

// Model names through the new library's alias index, value aliases and transformer
// values through the old library file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "converter/circuit.h"
#include "converter/run_context.h"

namespace qlx::converter {

// destination directory + library name + ".ALS"; source directory + "LIBRARY." + name.
std::string alias_file_name(const RunContext& run, const Circuit& circuit);
std::string old_library_file_name(const RunContext& run, const Circuit& circuit);

// Loads the circuit's alias index (an empty library name keeps the previous one) and
// rewrites the texts of components with a model kind: a name of that kind stays, any
// other text is taken as a record number (out of range: record 0).
void resolve_model_names(RunContext& run, Circuit& circuit);

// The circuit's old library file in the buffer, loaded only when its name changed.
// False (after "Can't find library " and the name) when it cannot be loaded.
bool load_old_library_file(RunContext& run, const Circuit& circuit);

// The value text of the first old RLC entry 0..78 whose name equals the text, else the
// text itself; nullopt when the old library file cannot be loaded (the run ends).
std::optional<std::string> value_alias(RunContext& run, const Circuit& circuit,
                                       std::string_view text);

// Transformers (class 10) get "L1/L2/K" from their record of the old transformer
// section. False when the old library file cannot be loaded (the run ends).
bool transformer_values(RunContext& run, Circuit& circuit);

// resolve_model_names, then transformer_values, in one pass over the components.
bool resolve_library_texts(RunContext& run, Circuit& circuit);

// The shortest decimal form that reads back as the same single-precision value.
std::string float_text(float value);

}  // namespace qlx::converter

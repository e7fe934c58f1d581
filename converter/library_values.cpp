#include "converter/library_values.h"

#include <charconv>
#include <cmath>

#include "console/leading_number.h"
#include "converter/conversion.h"
#include "converter/messages.h"
#include "formats/element_classes.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "platform/dos_path.h"

namespace qlx::converter {

int model_kind_of_class(int element_class) { return formats::element_class_row(element_class).model_kind; }

std::string alias_file_name(const RunContext& run, const Circuit& circuit) {
  return run.destination_dir + circuit.settings.library_name + ".ALS";
}

std::string old_library_file_name(const RunContext& run, const Circuit& circuit) {
  return run.source_dir + "LIBRARY." + circuit.settings.library_name;
}

namespace {

// The record a text names by number: rounded, 0 when out of range or not a number.
int record_number(std::string_view text) {
  double v = console::leading_double(text);
  if (!(v > -1.0 && v < 50.0)) return 0;
  long n = std::lround(v);
  return (n < 0 || n > 49) ? 0 : static_cast<int>(n);
}

void load_alias_file(RunContext& run, const Circuit& circuit) {
  const std::string& name = circuit.settings.library_name;
  if (name.empty()) return;
  std::int16_t io_error = 0;
  // A library name that is not a plain file name is a file that cannot be opened. The
  // file loads into a zeroed table: a short one must not leave the names of the previous
  // circuit's library behind its end.
  formats::AliasIndex fresh;
  bool ok = platform::is_plain_name(name) &&
            formats::load_alias_index(alias_file_name(run, circuit), fresh, io_error);
  if (ok) run.library.alias_index = fresh;
  run.library.alias_missing = !ok;
}

}  // namespace

void resolve_model_names(RunContext& run, Circuit& circuit) {
  load_alias_file(run, circuit);
  if (run.library.alias_missing) {
    run.console.failure(std::string(msg::kCantFindAlias) + alias_file_name(run, circuit));
    run.console.failure(msg::kRunLombarix);
    return;
  }
  const formats::AliasIndex& index = run.library.alias_index;
  for (Component& c : circuit.components) {
    int k = model_kind_of_class(run.kinds.element_class(c.kind));
    if (!formats::is_model_kind(k)) continue;
    if (formats::lookup_alias(index, k, c.text, formats::kConverterAliasReading) >= 0) continue;
    c.text = formats::alias_name(index, formats::alias_entry(k, record_number(c.text)),
                                 formats::kConverterAliasReading);
  }
}

bool load_old_library_file(RunContext& run, const Circuit& circuit) {
  std::string name = old_library_file_name(run, circuit);
  if (name == run.library.last_old_library) return true;
  bool ok = platform::is_plain_name(circuit.settings.library_name) &&
            formats::load_old_library(name, run.library.old_library) ==
                formats::OldLibraryLoad::kLoaded;
  if (!ok) {
    run.console.failure(std::string(msg::kCantFindOldLibrary) + name);
    return false;
  }
  run.library.last_old_library = name;
  return true;
}

std::optional<std::string> value_alias(RunContext& run, const Circuit& circuit,
                                       std::string_view text) {
  if (!load_old_library_file(run, circuit)) return std::nullopt;
  for (int h = 0; h <= 78; ++h) {
    formats::OldRlcEntry entry = formats::old_rlc_entry(run.library.old_library, h);
    // An unnamed entry matches nothing, not even an empty text.
    if (entry.name.find_first_not_of(' ') == std::string::npos) continue;
    if (entry.name == text) return entry.value;
  }
  return std::string(text);
}

std::string float_text(float value) {
  if (!std::isfinite(value)) value = 0.0f;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool transformer_values(RunContext& run, Circuit& circuit) {
  for (Component& c : circuit.components) {
    if (run.kinds.element_class(c.kind) != formats::kClassTransformer) continue;
    if (!load_old_library_file(run, circuit)) return false;
    const formats::OldLibrary& lib = run.library.old_library;
    int record = -1;
    for (int r = 0; r < 50 && record < 0; ++r) {
      std::string name = formats::old_record_name(lib, formats::kTransformerSection, r);
      if (!name.empty() && name.find_first_not_of(' ') != std::string::npos && name == c.text) {
        record = r;
      }
    }
    if (record < 0) {
      run.console.failure(std::string(msg::kNoTransformer) + c.text);
      record = 0;
    }
    float l1 = formats::old_parameter(lib, formats::kTransformerSection, record,
                                      formats::kTransformerInductance).value;
    float n = formats::old_parameter(lib, formats::kTransformerSection, record,
                                     formats::kTransformerTurnsRatio).value;
    float k = formats::old_parameter(lib, formats::kTransformerSection, record,
                                     formats::kTransformerCoupling).value;
    float n_squared = n * n;
    float l2 = l1 / n_squared;
    c.text = float_text(l1) + "/" + float_text(l2) + "/" + float_text(k);
  }
  return true;
}

}  // namespace qlx::converter

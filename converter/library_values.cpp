#include "converter/library_values.h"

#include <charconv>
#include <cmath>

#include "console/leading_number.h"
#include "converter/conversion.h"
#include "converter/messages.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "platform/dos_path.h"

namespace qlx::converter {

std::string alias_file_name(const RunContext& run, const Circuit& circuit) {
  return run.destination_dir + circuit.settings.library_name + ".ALS";
}

std::string old_library_file_name(const RunContext& run, const Circuit& circuit) {
  return run.source_dir + "LIBRARY." + circuit.settings.library_name;
}

namespace {

// The record a text names by number: rounded, 0 when out of range or not a number.
int record_number(std::string_view text) {
  // A text of digits alone, as most record numbers are written, is its value: the
  // number read below gives the same for it, with no fraction to round.
  if (!text.empty() && text.size() <= 9) {
    std::size_t i = 0;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    if (i == text.size()) return value <= 49 ? value : 0;
  }
  double v = console::leading_double(text);
  if (!(v > -1.0 && v < 50.0)) return 0;
  long n = std::lround(v);
  return (n < 0 || n > 49) ? 0 : static_cast<int>(n);
}

AliasNames alias_names(const formats::AliasIndex& index) {
  AliasNames names;
  for (int k = 0; k < formats::kModelKinds; ++k) {
    for (int r = 0; r < formats::kRecordsPerKind; ++r) {
      std::string& name = names.names[k][r] =
          formats::alias_name(index, formats::alias_entry(k, r), formats::kConverterAliasReading);
      names.records[k].add(name, r);
    }
  }
  return names;
}

void load_alias_file(RunContext& run, const Circuit& circuit) {
  const std::string& name = circuit.settings.library_name;
  if (name.empty()) return;
  std::string file = alias_file_name(run, circuit);
  auto [it, first_time] = run.library.alias_files.try_emplace(file);
  if (first_time) {
    std::int16_t io_error = 0;
    // A library name that is not a plain file name is a file that cannot be opened.
    // The file loads into a zeroed table: a short one must not leave the names of the
    // previous circuit's library behind its end.
    formats::AliasIndex fresh;
    if (platform::is_plain_name(name) && formats::load_alias_index(file, fresh, io_error)) {
      it->second = alias_names(fresh);
    }
  }
  run.library.alias_missing = !it->second;
  if (it->second) run.library.alias_file = file;
}

const AliasNames& current_alias_names(const LibraryState& library) {
  if (library.alias_file.empty()) return library.no_alias_file;
  return *library.alias_files.at(library.alias_file);
}

// The lookups by name in the old library now loaded.
void index_old_library(LibraryState& library) {
  library.old_rlc_values.clear();
  for (int h = 0; h <= 78; ++h) {
    formats::OldRlcEntry entry = formats::old_rlc_entry(library.old_library, h);
    // An unnamed entry matches nothing, not even an empty text.
    if (entry.name.find_first_not_of(' ') == std::string::npos) continue;
    library.old_rlc_values.emplace(std::move(entry.name), std::move(entry.value));
  }
  library.transformer_records.clear();
  for (std::string& text : library.transformer_texts) text.clear();
  for (int r = 0; r < 50; ++r) {
    std::string name = formats::old_record_name(library.old_library, formats::kTransformerSection, r);
    if (name.find_first_not_of(' ') == std::string::npos) continue;
    library.transformer_records.add(name, r);
  }
}

}  // namespace

namespace {

// Whether `loaded` is the circuit's old library file name, compared part by part: it
// is asked for every transformer and value alias, and the name seldom changes.
bool is_old_library_file_name(std::string_view loaded, const RunContext& run, const Circuit& circuit) {
  constexpr std::string_view kPrefix = "LIBRARY.";
  const std::string& dir = run.source_dir;
  const std::string& library = circuit.settings.library_name;
  return loaded.size() == dir.size() + kPrefix.size() + library.size() && loaded.starts_with(dir) &&
         loaded.substr(dir.size(), kPrefix.size()) == kPrefix && loaded.ends_with(library);
}

}  // namespace

bool load_old_library_file(RunContext& run, const Circuit& circuit) {
  if (is_old_library_file_name(run.library.last_old_library, run, circuit)) return true;
  std::string name = old_library_file_name(run, circuit);
  bool ok = platform::is_plain_name(circuit.settings.library_name) &&
            formats::load_old_library(name, run.library.old_library) ==
                formats::OldLibraryLoad::kLoaded;
  // The lookups follow the buffer also after a failed load, which may have left part
  // of it changed.
  index_old_library(run.library);
  if (!ok) {
    run.console.failure(std::string(msg::kCantFindOldLibrary) + name, name);
    return false;
  }
  run.library.last_old_library = name;
  return true;
}

std::optional<std::string> value_alias(RunContext& run, const Circuit& circuit,
                                       std::string_view text) {
  if (!load_old_library_file(run, circuit)) return std::nullopt;
  auto found = run.library.old_rlc_values.find(text);
  return found != run.library.old_rlc_values.end() ? found->second : std::string(text);
}

std::string float_text(float value) {
  if (!std::isfinite(value)) value = 0.0f;
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// "L1/L2/K" of a transformer record of the old library: the primary inductance, the
// secondary's (L1 over the square of the turns ratio) and the coupling.
std::string transformer_text(const formats::OldLibrary& lib, int record) {
  float l1 = formats::old_parameter(lib, formats::kTransformerSection, record,
                                    formats::kTransformerInductance).value;
  float n = formats::old_parameter(lib, formats::kTransformerSection, record,
                                   formats::kTransformerTurnsRatio).value;
  float k = formats::old_parameter(lib, formats::kTransformerSection, record,
                                   formats::kTransformerCoupling).value;
  float n_squared = n * n;
  float l2 = l1 / n_squared;
  return float_text(l1) + "/" + float_text(l2) + "/" + float_text(k);
}

}  // namespace

namespace {

// The model names (with `names`) and the transformer values (with `transformers`) of
// the circuit's components in one pass: a component's new text depends on its own text
// and the library files alone, and only the transformers report anything per
// component, so one pass does what the two would do one after the other.
bool library_texts(RunContext& run, Circuit& circuit, bool names, bool transformers) {
  if (names) {
    load_alias_file(run, circuit);
    if (run.library.alias_missing) {
      run.console.failure(std::string(msg::kCantFindAlias) + alias_file_name(run, circuit),
                          alias_file_name(run, circuit));
      run.console.failure(msg::kRunLombarix);
      names = false;
    }
  }
  const std::uint8_t wanted = static_cast<std::uint8_t>((names ? kModelNameText : 0) | (transformers ? kTransformerText : 0));
  if (wanted == 0) return true;
  const AliasNames& aliases = current_alias_names(run.library);
  const KindTable& kinds = run.kind_table();
  // The old library file is loaded when the first transformer asks for it; the later
  // ones of the circuit ask for the same name, which is then loaded.
  bool loaded = false;
  for (Component& c : circuit.components) {
    const KindFacts& kind = kinds[c.kind];
    const std::uint8_t texts = kind.library_texts & wanted;
    if (texts == 0) continue;
    if ((texts & kModelNameText) != 0 && aliases.records[kind.model_kind].find(c.text) < 0)
      c.text = aliases.names[kind.model_kind][record_number(c.text)];
    if ((texts & kTransformerText) == 0) continue;
    if (!loaded && !load_old_library_file(run, circuit)) return false;
    loaded = true;
    int record = run.library.transformer_records.find(c.text);
    if (record < 0) {
      run.console.failure(std::string(msg::kNoTransformer) + c.text);
      record = 0;
    }
    // Circuits of one library ask for the same records again and again.
    std::string& text = run.library.transformer_texts[static_cast<std::size_t>(record)];
    if (text.empty()) text = transformer_text(run.library.old_library, record);
    c.text = text;
  }
  return true;
}

}  // namespace

void resolve_model_names(RunContext& run, Circuit& circuit) { library_texts(run, circuit, true, false); }

bool transformer_values(RunContext& run, Circuit& circuit) { return library_texts(run, circuit, false, true); }

bool resolve_library_texts(RunContext& run, Circuit& circuit) { return library_texts(run, circuit, true, true); }

}  // namespace qlx::converter

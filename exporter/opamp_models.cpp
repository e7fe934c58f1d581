#include "exporter/opamp_models.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/name_table.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_lines.h"
#include "exporter/opamp_macro.h"
#include "exporter/run_context.h"

namespace qlx::exporter {

namespace {

// The op-amp parameters of the record in the current parameter file.
std::array<float, kOpaParameters> record_parameters(const LibraryTables& library, int record) {
  const RecordValues values(library, record);
  std::array<float, kOpaParameters> p;
  for (int j = 0; j < kOpaParameters; ++j) p[static_cast<std::size_t>(j)] = values[j];
  return p;
}

// True when the deck gets a macro model subcircuit for the op-amp model name.
bool opamp_defined(LibraryTables& library, const std::string& name) {
  const AliasLookup lookup = lookup_alias(library, formats::kOpa, name);
  if (lookup.status != AliasStatus::kFound) return false;
  return opamp_macro_defined(record_parameters(library, lookup.record));
}

// Writes each line of a macro model through the deck's line writer.
struct DeckMacroLines final : OpampMacroLines {
  explicit DeckMacroLines(Deck& d) : deck(d) {}
  void line(std::string_view text, const float* value) override {
    deck.line_buffer.assign(text);
    if (value != nullptr) deck.append_value(deck.line_buffer, "", *value);
    deck.write_whole_line();
  }
  Deck& deck;
};

}  // namespace

std::vector<std::string> OpampMacros::lines(std::string_view name, const std::array<float, kOpaParameters>& p,
                                            const Dialect& dialect) const {
  return opamp_macro_lines(name, p, dialect);
}

std::uint32_t OpampMacros::write(Deck& deck, std::string_view name, const std::array<float, kOpaParameters>& p,
                                 const Dialect& dialect) {
  DeckMacroLines out(deck);
  if (!deck.past_title()) {
    make_opamp_macro(name, p, dialect, out);
    return UINT32_MAX;
  }
  key_.assign(reinterpret_cast<const char*>(&dialect.number), sizeof dialect.number);
  key_.append(reinterpret_cast<const char*>(p.data()), sizeof p);
  key_.append(name);
  const auto next = static_cast<std::uint32_t>(made_.size());
  const std::uint32_t number = index_.find_or_add(key_, next);
  if (number == next) made_.emplace_back();
  Made& macro = made_[number];
  if (macro.size != 0 && macro.written_form == deck.line_form()) {
    deck.write_recorded(std::string_view(bytes_).substr(macro.offset, macro.size));
    deck.line_buffer.clear();
    return number;
  }
  const std::size_t offset = bytes_.size();
  macro.size = 0;
  deck.record_lines(&bytes_);
  make_opamp_macro(name, p, dialect, out);
  deck.record_lines(nullptr);
  if (deck.write_failed()) {
    bytes_.resize(offset);
    return number;
  }
  macro.offset = static_cast<std::uint32_t>(offset);
  macro.size = static_cast<std::uint32_t>(bytes_.size() - offset);
  macro.written_form = deck.line_form();
  return number;
}

void OpampMacros::write_record(Deck& deck, const LibraryTables& library, int record, std::string_view name,
                               const Dialect& dialect) {
  if (!deck.past_title() || record < 0 || record >= formats::kRecordsPerKind) {
    write(deck, name, record_parameters(library, record), dialect);
    return;
  }
  // The file the values come from, as RecordValues reads them: none when no file is
  // current. A file's values stay as they were loaded for the run.
  const void* file = library.cached_kind == kNoCachedKind ? nullptr : library.parameters;
  const auto next = static_cast<std::uint32_t>(by_record_.size());
  const std::uint32_t file_number = files_.find_or_add(reinterpret_cast<std::uintptr_t>(file), next);
  if (file_number == next) by_record_.emplace_back();
  RecordMacro& known = by_record_[file_number][static_cast<std::size_t>(record)];
  if (known.made < made_.size() && known.dialect == dialect.number && console::same_key(known.name, name)) {
    const Made& macro = made_[known.made];
    if (macro.size != 0 && macro.written_form == deck.line_form()) {
      deck.write_recorded(std::string_view(bytes_).substr(macro.offset, macro.size));
      deck.line_buffer.clear();
      return;
    }
  }
  const std::uint32_t made = write(deck, name, record_parameters(library, record), dialect);
  known.dialect = dialect.number;
  known.name.assign(name);
  known.made = made;
}

void opamp_element(RunContext& ctx, int component) {
  const Component& c = ctx.circuit.component(component);
  // SPICE positions 0, 1, 2 go to the macro model's inverting input, non-inverting
  // input and output. The model name is the attribute text as it stands.
  element_prefix(ctx, component, formats::element_class_row(formats::kClassOpAmp).node_list);
  ctx.deck.line_buffer += " OP";
  ctx.deck.line_buffer += c.attribute_text;
  if (ctx.dialect().undefined_opamps_as_comments && !opamp_defined(ctx.library, c.attribute_text))
    ctx.deck.line_buffer = "* " + ctx.deck.line_buffer + " (no model for this op-amp: left out)";
  // Listed once: the names are compared first, as they differ more often than the
  // libraries, and nothing is copied for a model already listed.
  const std::string& library = ctx.library.library_name;
  auto& list = ctx.opamp_models;
  const bool listed = std::any_of(list.begin(), list.end(), [&](const OpampModel& m) {
    return console::same_key(m.name, c.attribute_text) && console::same_key(m.library, library);
  });
  if (!listed) list.push_back({library, c.attribute_text});
}

Status write_opamp_subcircuit(Deck& deck, LibraryTables& library, OpampMacros& macros, const OpampModel& model,
                              const Dialect& dialect) {
  const std::string& name = model.name;
  if (Status selected = select_library(library, model.library); selected.is_failed()) {
    deck.library_failed(selected.file());
    return selected;
  }
  const AliasLookup lookup = lookup_alias(library, formats::kOpa, name);
  if (lookup.status != AliasStatus::kFound) {
    if (Status s = missing_model(deck, lookup); s.is_failed()) return s;
    // The lookup's comment stands in for the model, and the instance lines that use
    // it stay in the deck.
    deck.write_whole_line();
    return Status::ok();
  }
  macros.write_record(deck, library, lookup.record, name, dialect);
  return Status::ok();
}

Status flush_opamp_models(Deck& deck, LibraryTables& library, OpampMacros& macros, std::vector<OpampModel>& models,
                          const Dialect& dialect, bool stop_at_failure) {
  Status result = Status::ok();
  for (const OpampModel& model : models) {
    result = write_opamp_subcircuit(deck, library, macros, model, dialect);
    if (stop_at_failure && result.is_failed()) break;
  }
  models.clear();
  return result;
}

}  // namespace qlx::exporter

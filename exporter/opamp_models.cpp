#include "exporter/opamp_models.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/element_lines.h"
#include "exporter/opamp_macro.h"
#include "exporter/run_context.h"

namespace qlx::exporter {

namespace {

// True when the deck gets a macro model subcircuit for the op-amp model name.
bool opamp_defined(LibraryTables& library, OpampMacros& macros, const std::string& name, const Dialect& dialect) {
  const AliasLookup lookup = lookup_alias(library, formats::kOpa, name);
  if (lookup.status != AliasStatus::kFound) return false;
  std::array<float, kOpaParameters> p{};
  for (int j = 0; j < kOpaParameters; ++j) p[static_cast<std::size_t>(j)] = parameter(library, 0, j, lookup.record);
  const std::vector<std::string>& lines = macros.lines(name, p, dialect);
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(".SUBCKT"); });
}

}  // namespace

OpampMacros::Made& OpampMacros::made(std::string_view name, const std::array<float, kOpaParameters>& p,
                                     const Dialect& dialect) {
  key_.assign(reinterpret_cast<const char*>(&dialect.number), sizeof dialect.number);
  char values[sizeof p];
  std::memcpy(values, p.data(), sizeof p);
  key_.append(values, sizeof values);
  key_.append(name);
  auto found = made_.find(std::string_view(key_));
  if (found == made_.end()) found = made_.try_emplace(key_, Made{opamp_macro_lines(name, p, dialect), {}, {}}).first;
  return found->second;
}

const std::vector<std::string>& OpampMacros::lines(std::string_view name, const std::array<float, kOpaParameters>& p,
                                                   const Dialect& dialect) {
  return made(name, p, dialect).lines;
}

void OpampMacros::write(Deck& deck, std::string_view name, const std::array<float, kOpaParameters>& p,
                        const Dialect& dialect) {
  Made& macro = made(name, p, dialect);
  const bool replayable = deck.past_title();
  if (replayable && !macro.written.empty() && macro.written_form == deck.line_form()) {
    deck.write_recorded(macro.written);
    deck.line_buffer.clear();
    return;
  }
  if (!replayable) {
    for (const std::string& line : macro.lines) deck.write_text_line(line);
    return;
  }
  macro.written.clear();
  deck.record_lines(&macro.written);
  for (const std::string& line : macro.lines) deck.write_text_line(line);
  deck.record_lines(nullptr);
  if (deck.write_failed()) macro.written.clear();
  macro.written_form = deck.line_form();
}

void opamp_element(RunContext& ctx, int component) {
  const Component& c = ctx.circuit.component(component);
  // SPICE positions 0, 1, 2 go to the macro model's inverting input, non-inverting
  // input and output. The model name is the attribute text as it stands.
  element_prefix(ctx, component, formats::element_class_row(formats::kClassOpAmp).node_list);
  ctx.deck.line_buffer += " OP";
  ctx.deck.line_buffer += c.attribute_text;
  if (ctx.dialect().undefined_opamps_as_comments && !opamp_defined(ctx.library, ctx.opamp_macros, c.attribute_text, ctx.dialect()))
    ctx.deck.line_buffer = "* " + ctx.deck.line_buffer + " (no model for this op-amp: left out)";
  OpampModel model{ctx.library.library_name, c.attribute_text};
  auto& list = ctx.opamp_models;
  if (std::find(list.begin(), list.end(), model) == list.end()) list.push_back(std::move(model));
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
  std::array<float, kOpaParameters> p{};
  for (int j = 0; j < kOpaParameters; ++j) p[static_cast<std::size_t>(j)] = parameter(library, 0, j, lookup.record);
  macros.write(deck, name, p, dialect);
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

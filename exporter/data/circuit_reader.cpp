#include "exporter/data/circuit_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "console/field_input.h"
#include "platform/files.h"
#include "exporter/data/library.h"
#include "formats/circuit_file.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

using console::TextReader;

// The message ends in a carriage return on the screen; as a plain line it is one line.
std::string undefined_component(std::string_view kind_name, std::string_view circuit) {
  return fmt::format("* Component {} undefined in {}.CIR [Enter] to continue.", kind_name, circuit);
}

// The circuit model's table sizes; the reader counts what lies beyond them. The
// positions of the components are not used.
constexpr formats::CircuitReadLimits kModelLimits{.pins = kPinRows,
                                                  .labels = kMaxNodeLabels,
                                                  .block_entries = kBlockEntries,
                                                  .curve_rows = kCurveRows,
                                                  .curve_entries = kCurveEntries,
                                                  .curve_masks = kCurveMasks,
                                                  .positions = false};

// The kind of each kind name of the file (CircuitFile::kind_names), looked up once per
// name, the records a store of the file's components takes and notes as undefined, and
// what it counts.
CircuitKinds kinds_of(const KindTable& kinds, const formats::CircuitRead& read) {
  const formats::CircuitFile& file = read.file;
  CircuitKinds found;
  found.name_kinds.assign(file.kind_names.size(), 0);
  // What a store does with the records of each kind name, worked out once per name.
  enum Use : std::uint8_t { kPassed, kStored, kUndefined };
  std::vector<std::uint8_t> uses(file.kind_names.size(), kPassed);
  const std::string_view texts(file.texts.data(), file.texts.size());
  for (std::size_t k = 0; k < file.kind_names.size(); ++k) {
    const formats::CircuitKindName& name = file.kind_names[k];
    if (name.size == 0) continue;
    const int kind = kinds.find_kind(texts.substr(name.at, name.size));
    found.name_kinds[k] = static_cast<std::int16_t>(kind);
    uses[k] = kind == 0 ? kUndefined : kinds.is_exported(kind) ? kStored : kPassed;
  }
  // The stored records are written into room for the most a file can store, then the
  // list is cut to those written; the loop keeps its tables and counts in locals. The
  // records with pins beyond the pin rows are those the parse counted less those not
  // stored, so only a record that is not stored looks at its pins.
  const std::span<const formats::CircuitComponentRecord> records(file.components);
  const std::size_t room = std::min(records.size(), static_cast<std::size_t>(kMaxComponents));
  found.stored.resize(room);
  std::uint32_t* const stored = found.stored.data();
  const std::uint8_t* const use = uses.data();
  std::size_t stored_count = 0;
  int left_out = 0;
  // The parse counted the records with pins past kModelLimits.pins, every parse here
  // being made with those limits.
  int pins_left_out = read.components_with_pins_left_out;
  // A record that is not stored: its pins are not counted, and one of an undefined
  // kind is listed.
  const auto not_stored = [&](std::size_t r, std::uint8_t record_use) {
    pins_left_out -= records[r].last_pin >= kModelLimits.pins;
    if (record_use == kUndefined) found.undefined.push_back(static_cast<std::uint32_t>(r));
  };
  // The first `room` records cannot fill the room before the last of them: a record of
  // a stored kind (most of them) takes one test.
  std::size_t r = 0;
  for (; r < room; ++r) {
    const std::uint8_t record_use = use[records[r].kind_name];
    if (record_use == kStored) [[likely]] {
      stored[stored_count++] = static_cast<std::uint32_t>(r);
    } else {
      not_stored(r, record_use);
    }
  }
  // Then the records until the room is full.
  for (; r < records.size() && stored_count != room; ++r) {
    const std::uint8_t record_use = use[records[r].kind_name];
    if (record_use == kStored) {
      stored[stored_count++] = static_cast<std::uint32_t>(r);
    } else {
      not_stored(r, record_use);
    }
  }
  // The records past a full room: stored kinds' are left out.
  for (; r < records.size(); ++r) {
    const std::uint8_t record_use = use[records[r].kind_name];
    left_out += record_use == kStored;
    not_stored(r, record_use);
  }
  found.stored.resize(stored_count);
  found.left_out = left_out;
  found.pins_left_out = pins_left_out;
  return found;
}

// Sets `s` to `text`. A text no longer than the one `s` holds is copied over it inline
// and the rest cut off, without a call: most components' texts are short, and the
// string of the same row held one of a like length for the circuit read before.
[[gnu::always_inline]] inline void assign_text(std::string& s, std::string_view text) {
  if (text.size() <= s.size()) {
    formats::circuit_text::put_text(s.data(), text);
    s.erase(text.size());
  } else {
    s.assign(text.data(), text.size());
  }
}

// Row k keeps the first k entries of a row of pin nodes and clears the others.
constexpr auto kNodesKept = [] {
  std::array<std::array<std::int16_t, kPinRows>, kPinRows + 1> rows{};
  for (std::size_t k = 0; k <= kPinRows; ++k)
    for (std::size_t e = 0; e < k; ++e) rows[k][e] = -1;
  return rows;
}();

void store_components(CircuitModel& model, const formats::CircuitFile& file, const CircuitKinds& found,
                      std::string_view name, CircuitPlace place, CircuitRead& read) {
  for (const std::uint32_t r : found.undefined)
    read.undefined_components.push_back(undefined_component(file.kind_name(file.components[r]), name));
  // A read for the labels counts the components without storing them.
  if (!place.labels_only) {
    // The records' texts and nodes are read where the parse keeps them. The tables are
    // taken into locals once: the texts' stores could change any of them for all the
    // compiler knows.
    const char* const texts = file.texts.data();
    const std::int16_t* const record_nodes = file.component_nodes.data();
    const std::size_t node_count = file.component_nodes.size();
    const formats::CircuitComponentRecord* const records = file.components.data();
    const std::int16_t* const name_kinds = found.name_kinds.data();
    // Row 0 is never used; the table has a row for each record stored.
    Component* component_row = model.components.data();
    for (const std::uint32_t* r = found.stored.data(), *const r_end = r + found.stored.size(); r != r_end; ++r) {
      const formats::CircuitComponentRecord& record = records[*r];
      // The component's fields are set one by one, so its strings keep their storage
      // from circuit to circuit. The parse keeps at most kPinRows nodes of a record.
      Component& component = *++component_row;
      component.kind = name_kinds[record.kind_name];
      const std::size_t given = std::min<std::size_t>(record.node_count, kPinRows);
      if (record.nodes_at + kPinRows <= node_count) {
        // The row read whole from the record's first node on and the entries past its
        // nodes cleared: one copy and one mask of the whole row.
        std::array<std::int16_t, kPinRows> pins;
        std::memcpy(pins.data(), record_nodes + record.nodes_at, sizeof pins);
        for (std::size_t k = 0; k < kPinRows; ++k) pins[k] &= kNodesKept[given][k];
        component.pin_nodes = pins;
      } else {
        component.pin_nodes.fill(0);
        std::copy_n(record_nodes + record.nodes_at, given, component.pin_nodes.begin());
      }
      // The element name is left: the walk empties each component's name as it reaches it.
      assign_text(component.attribute_text, std::string_view(texts + record.text_at, record.text_size));
    }
  }
  model.count(place.cell) = static_cast<std::int16_t>(found.stored.size());
  if (found.left_out > 0) {
    model.left_out.push_back(fmt::format("* {} components of {}.CIR left out: a circuit holds at most {}.",
                                         found.left_out, name, kMaxComponents));
  }
  if (found.pins_left_out > 0) {
    model.left_out.push_back(fmt::format("* Pins beyond {} of {} components of {}.CIR left out.", kPinRows,
                                         found.pins_left_out, name));
  }
}

void store_labels(CircuitModel& model, const formats::CircuitRead& read, std::string_view name, int slot) {
  NodeLabelList& list = model.labels(slot);
  // The entries are set in place, so their texts keep their storage from read to read.
  list.entries.resize(read.file.labels.size());
  for (std::size_t k = 0; k < read.file.labels.size(); ++k) {
    const formats::CircuitLabelRecord& label = read.file.labels[k];
    NodeLabel& entry = list.entries[k];
    entry.node = static_cast<std::int16_t>(label.node);
    assign_text(entry.text, label.text);
  }
  if (read.labels_left_out > 0) {
    model.left_out.push_back(fmt::format("* {} node labels of {}.CIR left out: a circuit holds at most {}.",
                                               read.labels_left_out, name, kMaxNodeLabels));
  }
}

// Returns true when the AC option letters ask for the noise cards.
bool store_analysis_settings(CircuitModel& model, const formats::CircuitRead& read, std::string_view name) {
  const formats::CircuitFile& file = read.file;
  static constexpr std::string_view kBlockNames[] = {"transient", "AC", "DC"};
  AnalysisBlock* blocks[] = {&model.transient_block, &model.ac_block, &model.dc_block};
  for (std::size_t b = 0; b < 3; ++b) {
    // Entries the file does not hold keep what they held.
    std::copy(file.blocks[b].begin(), file.blocks[b].end(), blocks[b]->begin());
    if (read.block_entries_left_out[b] > 0) {
      model.left_out.push_back(fmt::format("* {} {} block entries of {}.CIR left out: a block holds at most {}.",
                                           read.block_entries_left_out[b], kBlockNames[b], name, kBlockEntries));
    }
  }
  model.transient_options = file.option_letters[formats::kTransientBlock];
  model.ac_options = file.option_letters[formats::kAcBlock];
  model.dc_options = file.option_letters[formats::kDcBlock];

  for (std::size_t row = 0; row < file.curve_table.size(); ++row)
    std::copy(file.curve_table[row].begin(), file.curve_table[row].end(), model.curve_table[row].begin());
  for (std::size_t e = 0; e < file.curve_masks.size(); ++e)
    model.curve_masks[e] = static_cast<std::int16_t>(file.curve_masks[e]);
  if (read.curve_entries_left_out > 0) {
    model.left_out.push_back(fmt::format("* {} curve table entries of {}.CIR left out: the table holds {} x {}.",
                                         read.curve_entries_left_out, name, kCurveRows, kCurveEntries));
  }
  return model.ac_options.find('M') != std::string::npos;
}

formats::CircuitPart part_read(CircuitPlace place) {
  return place.main_circuit ? formats::CircuitPart::kAnalysis : formats::CircuitPart::kComponents;
}

CircuitRead read_circuit(LibraryTables& library, CircuitModel& model,
                         const formats::CircuitRead& read, const CircuitKinds& found,
                         std::string_view name, CircuitPlace place) {
  CircuitRead result;
  model.left_out.clear();
  model.library_name = read.file.library_name;
  if (Status loaded = load_library_tables(library, model.library_name); loaded.is_failed()) {
    result.outcome = CircuitRead::Outcome::kLibraryFailed;
    result.failed_file = loaded.file();
    return result;
  }
  store_components(model, read.file, found, name, place, result);
  store_labels(model, read, name, place.slot);
  if (place.main_circuit) result.noise_request = store_analysis_settings(model, read, name);
  return result;
}

}  // namespace

CircuitRead read_circuit_file(const KindTable& kinds, LibraryTables& library, CircuitModel& circuit,
                              std::string_view circuit_path, std::string_view name, CircuitPlace place) {
  std::string path = std::string(circuit_path) + std::string(name) + ".CIR";
  // A circuit name read out of a file must not lead out of the circuit's directory.
  // A circuit placed again (its instance line, then its definition) is parsed once.
  const formats::CircuitRead* read = nullptr;
  if (platform::is_plain_name(name)) {
    const formats::CircuitPart part = part_read(place);
    read = load_once(
        library.circuit_files[place.main_circuit ? 1 : 0], path, [] { return formats::CircuitRead{}; },
        [part](std::string_view file, formats::CircuitRead& parsed, std::int16_t&) {
          // The reader takes the line ends as the file holds them: the text is not
          // made uniform first.
          std::optional<platform::FileBytes> text = platform::read_raw_file(file);
          if (!text) return false;
          TextReader in(std::move(*text));
          parsed = formats::read_circuit_file(in, part, kModelLimits);
          return true;
        });
  }
  if (read == nullptr) {
    CircuitRead failed;
    failed.outcome = CircuitRead::Outcome::kFileFailed;
    failed.failed_file = path;
    return failed;
  }
  // A parse kept for the run keeps the kinds of its records too.
  auto known = library.circuit_kinds.find(read);
  if (known == library.circuit_kinds.end())
    known = library.circuit_kinds.emplace(read, kinds_of(kinds, *read)).first;
  return read_circuit(library, circuit, *read, known->second, name, place);
}

CircuitRead read_circuit_text(const KindTable& kinds, LibraryTables& library, CircuitModel& circuit,
                              std::string text, std::string_view name, CircuitPlace place) {
  TextReader in(std::move(text));
  const formats::CircuitRead read = formats::read_circuit_file(in, part_read(place), kModelLimits);
  return read_circuit(library, circuit, read, kinds_of(kinds, read), name, place);
}

}  // namespace qlx::exporter

// The library of the circuit read last: its alias index and RLC table, taken with
// every circuit file, and the parameter file of the (library, model kind) used last.
// Every library file is read at most once per run: what a load gave (the table, or the
// failure) is kept for the whole run, so a file that failed fails again the same way
// wherever it is named, and one removed after its load is still served. The model kinds and file layouts are those of formats/library.h
// (formats::kOpa ... formats::kPol). Nothing here writes to the deck: a lookup says
// what it found, and the caller writes the line.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/name_table.h"
#include "exporter/data/status.h"
#include "formats/circuit_file.h"
#include "formats/library.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

inline constexpr int kNoCachedKind = 999;

// The tables of one file layout that the run has loaded.
template <class Table>
struct LoadedTables {
  // By the path the rules name: the table, or nullptr when that load failed.
  std::map<std::string, const Table*, std::less<>> by_name;
  // The tables, by the host path the name resolved to (two spellings of one file share it).
  std::map<std::string, Table, std::less<>> by_file;
};

// The table of the file the path names, loaded into a table made by `make` the first time
// the path or another spelling of the same file is named; nullptr when the load failed.
// A failure is kept by the path as named: a later spelling of the same file tries the
// file itself, so the system's reason is recorded under that name too
// (platform/file_failure.h).
template <class Table, class Make, class Load>
const Table* load_once(LoadedTables<Table>& loaded, const std::string& path, Make make, Load load) {
  if (auto known = loaded.by_name.find(path); known != loaded.by_name.end()) return known->second;
  const Table* table = nullptr;
  std::int16_t io_error = 0;
  if (std::optional<std::filesystem::path> host = platform::resolve_existing(path)) {
    auto [entry, added] = loaded.by_file.try_emplace(host->string(), make());
    if (!added) {
      table = &entry->second;
    } else if (load(path, entry->second, io_error)) {
      table = &entry->second;
    } else {
      loaded.by_file.erase(entry);
    }
  } else {
    Table scratch = make();
    (void)load(path, scratch, io_error);  // fails, recording why
  }
  loaded.by_name.emplace(path, table);
  return table;
}

// Names of a table of the current library with the first entry of each name (the
// tables hold at most 50 names of a kind and 40 RLC names, none longer than the 9 bytes
// of an alias field).
using console::NameIndex;

// The RLC table's names with the value text of each entry, and what a text must have
// to be one of them: a size and a first byte that some name has. Most texts sought are
// values such as 4.7K that share neither, and are turned away on those alone.
struct RlcIndex {
  NameIndex names;
  std::vector<std::string> values;  // by entry
  std::uint64_t name_sizes = 0;     // bit n: some name has n bytes (bit 63: 63 or more)
  std::array<std::uint64_t, 4> first_bytes{};  // bit b % 64 of word b / 64: some name starts with b

  explicit RlcIndex(const formats::RlcTable& table);
  // Whether the text has a size and a first byte that some name has.
  bool may_name(std::string_view text) const {
    if (text.empty()) return false;
    const auto first = static_cast<unsigned char>(text[0]);
    return (name_sizes >> size_bit(text.size()) & 1) != 0 && (first_bytes[first / 64] >> (first % 64) & 1) != 0;
  }
  // The entry whose name is the text; -1 for none.
  int find(std::string_view text) const { return may_name(text) ? names.find(text) : -1; }
  static std::size_t size_bit(std::size_t size) { return size < 63 ? size : 63; }
};

// The kinds of a circuit file's parse: the kind of each of its kind names
// (formats::CircuitFile::kind_names; 0 for an empty or unknown name), and what a store
// of its components counts, the same at every read of the parse.
struct CircuitKinds {
  std::vector<std::int16_t> name_kinds;  // the kind of each kind name of the file, 0 for none
  // Records by their index in the file, in file order: those stored as components (of
  // exported kinds, at most the component table's size), and those whose kind name the
  // definitions lack.
  std::vector<std::uint32_t> stored;
  std::vector<std::uint32_t> undefined;
  int left_out = 0;       // components of exported kinds beyond the table
  int pins_left_out = 0;  // components stored with pins beyond the pin rows
};

struct LibraryTables {
  // Not copied: the current parameter file points into the tables loaded.
  LibraryTables() = default;
  LibraryTables(const LibraryTables&) = delete;
  LibraryTables& operator=(const LibraryTables&) = delete;
  LibraryTables(LibraryTables&&) = default;
  LibraryTables& operator=(LibraryTables&&) = default;

  std::string data_directory;      // prefix of every library file name
  std::string library_name;        // of the loaded alias index and RLC table
  formats::AliasIndex alias_index;
  formats::RlcTable rlc;
  // The loaded tables alias_index and rlc were copied from (nullptr after a failure).
  const formats::AliasIndex* alias_source = nullptr;
  const formats::RlcTable* rlc_source = nullptr;
  // Indexes of the names in alias_index (per model kind) and rlc, made at the first
  // lookup after the tables were loaded.
  std::array<std::optional<NameIndex>, formats::kModelKinds> alias_names;
  std::optional<RlcIndex> rlc_index;
  // The parameter file of the current (library, model kind); kNoCachedKind before the
  // first and after a failed load. The library is the one of parameter_slots.
  int cached_kind = kNoCachedKind;
  const formats::ParameterFile* parameters = nullptr;
  // What cache_parameter_file found for each model kind of one library (the one asked
  // about last, in the data directory of then), so that going from kind to kind of a
  // library costs no path and no look-up by name: the file, or nullptr after a failed
  // load; unset for a kind not asked about yet. The data directory is compared when a
  // library's tables are loaded: a run sets it before it reads any circuit.
  struct ParameterSlots {
    std::string library;
    std::string data_directory;
    std::array<std::optional<const formats::ParameterFile*>, formats::kModelKinds> files;
  } parameter_slots;
  // Where lookup_alias makes the comment of a name it did not find, reused from lookup
  // to lookup.
  std::string lookup_comment;
  // Everything loaded so far in the run.
  LoadedTables<formats::AliasIndex> alias_files;
  LoadedTables<formats::RlcTable> rlc_files;
  LoadedTables<formats::ParameterFile> parameter_files;
  // The circuit files read, parsed as a main circuit (1) or as a placed one (0).
  std::array<LoadedTables<formats::CircuitRead>, 2> circuit_files;
  // The kinds of a parse above, found the first time the parse is stored.
  std::unordered_map<const formats::CircuitRead*, CircuitKinds> circuit_kinds;
};

// Takes data directory + library name + ".ALS" into the alias index, then ".RLC" into
// the RLC table (each loaded the first time it is named); a failure names the file that failed (the RLC table is not loaded
// when the alias index failed). A library name that is not a plain file name is a
// file that cannot be opened.
Status load_library_tables(LibraryTables& library, std::string_view library_name);

// Makes the named library the current one: loads its alias index and RLC table unless
// they are the loaded ones. The model cards and op-amp models of a hierarchy are
// written with the library of the circuit whose elements use them, which need not be
// the circuit read last.
Status select_library(LibraryTables& library, std::string_view library_name);

// The value text of the RLC entry named by the text (blanks of the value kept); none
// for a text no entry names (a blank entry names nothing). The text is the library's,
// valid while its tables stay loaded.
std::optional<std::string_view> find_rlc_value(const LibraryTables& library, std::string_view text);
// The same, where the RLC index, once made, turns most texts away without a call.
inline std::optional<std::string_view> lookup_rlc_value(const LibraryTables& library, std::string_view text) {
  if (!library.rlc_index) return find_rlc_value(library, text);
  const int found = library.rlc_index->find(text);
  if (found < 0) return std::nullopt;
  return library.rlc_index->values[static_cast<std::size_t>(found)];
}

// make_loaded_file_current (below) for a caller that knows the slots to be the current
// library's (a file of it was made current last, and the library has not changed
// since): the kind's slot alone is looked at.
inline bool make_slot_current(LibraryTables& library, int kind) {
  if (!formats::is_model_kind(kind)) return false;
  const auto& slot = library.parameter_slots.files[static_cast<std::size_t>(kind)];
  if (!slot || *slot == nullptr) return false;
  library.parameters = *slot;
  library.cached_kind = kind;
  return true;
}

// Makes the model kind's parameter file of the current library the current one when it
// was loaded before, without a Status; false when it was not (or the load failed).
inline bool make_loaded_file_current(LibraryTables& library, int kind) {
  if (!console::same_key(library.parameter_slots.library, library.library_name)) return false;
  return make_slot_current(library, kind);
}

// Loads the model kind's parameter file of the current library the first time it is
// named, and makes it the current one. After a failed load there is none.
Status load_parameter_file_slot(LibraryTables& library, int kind);

// Makes the model kind's parameter file of the current library the current one, loading
// it the first time it is named. After a failed load there is none.
inline Status cache_parameter_file(LibraryTables& library, int kind) {
  if (make_loaded_file_current(library, kind)) return Status::ok();
  return load_parameter_file_slot(library, kind);
}

enum class AliasStatus {
  kFound,     // record holds the alias record 0..49
  kNoName,    // an empty name: comment holds the warning line the deck gets at once
  kNotFound,  // comment holds the line that stands in for the element
  kFailed,    // the kind's parameter file could not be loaded: failed_file names it
};

struct AliasLookup {
  AliasStatus status = AliasStatus::kNotFound;
  int record = -1;
  // A fixed text, or the library's lookup_comment: valid until the next lookup.
  std::string_view comment;
  std::string failed_file;
};

// The record of the name among the model kind's aliases. Loads the kind's parameter
// file of the current library when it is not the cached one. The comment of a name not
// found is made in the library's buffer, which the next lookup reuses.
AliasLookup lookup_alias(LibraryTables& library, int kind, std::string_view name);

// Value (plane, parameter, record) of the current parameter file; 0 outside it.
inline float parameter(const LibraryTables& library, int plane, int parameter_number, int record) {
  if (library.cached_kind == kNoCachedKind || library.parameters == nullptr) return 0.0f;
  return library.parameters->get(plane, parameter_number, record);
}

// The values (plane 0) of one record of the current parameter file, what parameter()
// gives for each parameter number. A card reads every parameter of its record: the
// checks of the file, the record and the file's size are made once, and a value is
// then one load where it stands.
class RecordValues {
 public:
  RecordValues(const LibraryTables& library, int record) : record_(record) {
    if (library.cached_kind == kNoCachedKind || library.parameters == nullptr) return;
    file_ = library.parameters;
    if (record < 0 || record >= formats::kRecordsPerKind) {
      file_ = nullptr;  // every value 0, as get() gives outside the table
    } else if (std::endian::native == std::endian::little &&
               file_->bytes.size() >= formats::parameter_file_bytes(file_->kind)) {
      bytes_ = file_->bytes.data();
      parameters_ = file_->parameters();
    }
  }
  float operator[](int parameter_number) const {
    if (bytes_ == nullptr) return file_ != nullptr ? file_->get(0, parameter_number, record_) : 0.0f;
    if (parameter_number < 0 || parameter_number >= parameters_) return 0.0f;
    float value;
    std::memcpy(&value, bytes_ + formats::parameter_offset(parameters_, 0, parameter_number, record_),
                sizeof value);
    return value;
  }

 private:
  const formats::ParameterFile* file_ = nullptr;
  const std::uint8_t* bytes_ = nullptr;  // the file's bytes, when its values can be loaded as they stand
  int parameters_ = 0;
  int record_ = 0;
};

}  // namespace qlx::exporter

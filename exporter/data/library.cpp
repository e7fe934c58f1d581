#include "exporter/data/library.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

// The tables changed: their indexes belong to the old ones.
void forget_indexes(LibraryTables& library) {
  for (auto& names : library.alias_names) names.reset();
  library.rlc_index.reset();
}

// Library names are compared inline: the kind changes from lookup to lookup while the
// library mostly stays.
using console::same_key;

const NameIndex& alias_names(LibraryTables& library, int kind) {
  std::optional<NameIndex>& names = library.alias_names[static_cast<std::size_t>(kind)];
  if (!names) {
    names.emplace();
    for (int r = 0; r < formats::kRecordsPerKind; ++r) {
      names->add(formats::alias_name(library.alias_index, formats::alias_entry(kind, r)), r);
    }
  }
  return *names;
}

const RlcIndex& rlc_index(const LibraryTables& library) {
  std::optional<RlcIndex>& index = const_cast<LibraryTables&>(library).rlc_index;
  if (!index) index.emplace(library.rlc);
  return *index;
}

}  // namespace

RlcIndex::RlcIndex(const formats::RlcTable& table) {
  for (std::size_t h = 0; h < formats::kRlcEntries; ++h) {
    const std::string name = formats::rlc_name(table, h);
    values.push_back(formats::rlc_value(table, h));
    if (name.empty()) continue;  // a blank entry names nothing
    names.add(name, static_cast<int>(h));
    name_sizes |= std::uint64_t{1} << size_bit(name.size());
    const auto first = static_cast<unsigned char>(name[0]);
    first_bytes[first / 64] |= std::uint64_t{1} << (first % 64);
  }
}

Status load_library_tables(LibraryTables& library, std::string_view library_name) {
  std::string name(library_name);
  // The parameter files found for a library belong to the data directory of then.
  if (library.parameter_slots.data_directory != library.data_directory) library.parameter_slots.library.clear();
  // A library name read out of a circuit file must name a file of the data directory.
  const bool plain = platform::is_plain_name(name);

  std::string als_path = library.data_directory + name + ".ALS";
  const formats::AliasIndex* aliases =
      plain ? load_once(library.alias_files, als_path, [] { return formats::AliasIndex{}; }, formats::load_alias_index) : nullptr;
  // The same file loaded again keeps its tables and their indexes.
  const bool same_tables = aliases != nullptr && aliases == library.alias_source;
  if (!same_tables) {
    library.alias_index = aliases != nullptr ? *aliases : formats::AliasIndex{};
    library.alias_source = aliases;
    forget_indexes(library);
  }
  if (aliases == nullptr) return Status::failed(als_path);
  std::string rlc_path = library.data_directory + name + ".RLC";
  const formats::RlcTable* rlc = load_once(library.rlc_files, rlc_path, [] { return formats::RlcTable{}; }, formats::load_rlc_table);
  if (!same_tables || rlc != library.rlc_source) {
    library.rlc = rlc != nullptr ? *rlc : formats::RlcTable{};
    library.rlc_source = rlc;
    forget_indexes(library);
  }
  if (rlc == nullptr) return Status::failed(rlc_path);
  library.library_name = name;
  return Status::ok();
}

Status select_library(LibraryTables& library, std::string_view library_name) {
  if (same_key(library.library_name, library_name)) return Status::ok();
  Status loaded = load_library_tables(library, library_name);
  // The tables are emptied by a failed load: they belong to no library then.
  if (loaded.is_failed()) library.library_name.clear();
  return loaded;
}

std::optional<std::string_view> find_rlc_value(const LibraryTables& library, std::string_view text) {
  const RlcIndex& index = rlc_index(library);
  const int found = index.find(text);
  if (found < 0) return std::nullopt;
  return index.values[static_cast<std::size_t>(found)];
}

Status load_parameter_file_slot(LibraryTables& library, int kind) {
  // Every caller asks for a model kind; anything else has no file to load.
  if (!formats::is_model_kind(kind)) return Status::failed(std::string());
  auto& slots = library.parameter_slots;
  const bool same_library = same_key(slots.library, library.library_name);
  library.cached_kind = kNoCachedKind;
  library.parameters = nullptr;
  // The slots hold the data directory of their library: load_library_tables empties
  // them when the directory is another one.
  if (!same_library) {
    slots.library = library.library_name;
    slots.data_directory = library.data_directory;
    slots.files.fill(std::nullopt);
  }
  auto& slot = slots.files[static_cast<std::size_t>(kind)];
  auto path = [&] {
    return fmt::format("{}{}.{}", library.data_directory, library.library_name,
                       formats::kModelKindExtensions[static_cast<std::size_t>(kind)]);
  };
  if (!slot) {
    if (!platform::is_plain_name(library.library_name)) return Status::failed(path());
    slot = load_once(library.parameter_files, path(), [kind] { return formats::ParameterFile(kind); },
                     formats::load_parameter_file);
  }
  // A file that failed once fails again by the same name, without another attempt.
  if (*slot == nullptr) return Status::failed(path());
  library.parameters = *slot;
  library.cached_kind = kind;
  return Status::ok();
}

AliasLookup lookup_alias(LibraryTables& library, int kind, std::string_view name) {
  AliasLookup lookup;
  if (!formats::is_model_kind(kind)) return lookup;
  if (name.empty()) {
    lookup.status = AliasStatus::kNoName;
    lookup.comment = "*Warning: No Alias specified for . Check circuit ";
    return lookup;
  }
  if (Status loaded = cache_parameter_file(library, kind); loaded.is_failed()) {
    lookup.status = AliasStatus::kFailed;
    lookup.failed_file = loaded.file();
    return lookup;
  }
  lookup.record = alias_names(library, kind).find(name);
  if (lookup.record >= 0) {
    lookup.status = AliasStatus::kFound;
  } else {
    // "* NAME not found in current library.", its size set once and its pieces copied in.
    constexpr std::string_view kStart = "* ";
    constexpr std::string_view kEnd = " not found in current library.";
    std::string& comment = library.lookup_comment;
    comment.resize(kStart.size() + name.size() + kEnd.size());
    char* out = comment.data();
    std::memcpy(out, kStart.data(), kStart.size());
    std::memcpy(out + kStart.size(), name.data(), name.size());
    std::memcpy(out + kStart.size() + name.size(), kEnd.data(), kEnd.size());
    lookup.comment = comment;
  }
  return lookup;
}

}  // namespace qlx::exporter

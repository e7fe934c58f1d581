#include "exporter/data/library.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/dos_path.h"

namespace qlx::exporter {
Status load_library_tables(LibraryTables& library, std::string_view library_name) {
  std::string name(library_name);
  // A library name read out of a circuit file must name a file of the data directory.
  const bool plain = platform::is_plain_name(name);

  std::string als_path = library.data_directory + name + ".ALS";
  const formats::AliasIndex* aliases =
      plain ? load_once(library.alias_files, als_path, [] { return formats::AliasIndex{}; }, formats::load_alias_index) : nullptr;
  library.alias_index = aliases != nullptr ? *aliases : formats::AliasIndex{};
  if (aliases == nullptr) return Status::failed(als_path);
  std::string rlc_path = library.data_directory + name + ".RLC";
  const formats::RlcTable* rlc = load_once(library.rlc_files, rlc_path, [] { return formats::RlcTable{}; }, formats::load_rlc_table);
  library.rlc = rlc != nullptr ? *rlc : formats::RlcTable{};
  if (rlc == nullptr) return Status::failed(rlc_path);
  library.library_name = name;
  return Status::ok();
}

Status select_library(LibraryTables& library, std::string_view library_name) {
  if (library.library_name == library_name) return Status::ok();
  Status loaded = load_library_tables(library, library_name);
  // The tables are emptied by a failed load: they belong to no library then.
  if (loaded.is_failed()) library.library_name.clear();
  return loaded;
}

std::optional<std::string> lookup_rlc_value(const LibraryTables& library, std::string_view text) {
  return formats::lookup_rlc(library.rlc, text);
}

Status cache_parameter_file(LibraryTables& library, int kind) {
  // Every caller asks for a model kind; anything else has no file to load.
  if (!formats::is_model_kind(kind)) return Status::failed(std::string());
  // The current file stays while the library and model kind do.
  if (kind == library.cached_kind && library.cached_library == library.library_name) return Status::ok();
  library.cached_kind = kNoCachedKind;
  library.cached_library.clear();
  library.parameters = nullptr;
  auto& slots = library.parameter_slots;
  if (slots.library != library.library_name || slots.data_directory != library.data_directory) {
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
  library.cached_library = library.library_name;
  return Status::ok();
}

AliasLookup lookup_alias(LibraryTables& library, int kind, std::string_view name) {
  AliasLookup lookup;
  if (!formats::is_model_kind(kind)) return lookup;
  if (name.empty()) {
    lookup.status = AliasStatus::kNoName;
    lookup.comment = fmt::format("*Warning: No Alias specified for {}. Check circuit ", name);
    return lookup;
  }
  if (Status loaded = cache_parameter_file(library, kind); loaded.is_failed()) {
    lookup.status = AliasStatus::kFailed;
    lookup.failed_file = loaded.file();
    return lookup;
  }
  lookup.record = formats::lookup_alias(library.alias_index, kind, name);
  if (lookup.record >= 0) {
    lookup.status = AliasStatus::kFound;
  } else {
    lookup.comment = fmt::format("* {} not found in current library.", name);
  }
  return lookup;
}

float parameter(const LibraryTables& library, int plane, int parameter_number, int record) {
  if (library.cached_kind == kNoCachedKind || library.parameters == nullptr) return 0.0f;
  return library.parameters->get(plane, parameter_number, record);
}

}  // namespace qlx::exporter

#include "exporter/data/library.h"

#include <fmt/format.h>

#include <vector>

#include "console/text.h"
#include "exporter/deck_line.h"
#include "formats/array_image.h"
#include "formats/bytes.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

constexpr std::size_t kAliasEntryBytes = 12;
constexpr std::size_t kAliasNameBytes = 9;  // bytes 0..8, a zero byte ends the name early
constexpr std::size_t kRlcEntryBytes = 22;
constexpr std::size_t kRlcNameOffset = 0;
constexpr std::size_t kRlcNameBytes = 5;
constexpr std::size_t kRlcValueOffset = 5;
constexpr std::size_t kRlcValueBytes = 17;

// Loads one library file into a zero-filled block; a library name that is not a plain
// file name cannot name a file of the data directory.
bool load_block(RunContext& ctx, std::string_view library_name, const std::string& path,
                std::vector<std::uint8_t>& block) {
  if (!platform::is_plain_name(library_name)) {
    ctx.io_error = kIoError;
    return false;
  }
  formats::load_array_image(path, block, ctx.io_error);
  return ctx.io_error == 0;
}

}  // namespace

void load_library_tables(RunContext& ctx, std::string_view library_name) {
  ctx.io_error = 0;
  LibraryTables& lib = ctx.library;

  std::string als_path = ctx.settings.data_directory + std::string(library_name) + ".ALS";
  std::vector<std::uint8_t> als(kAliasEntries * kAliasEntryBytes, 0);
  if (!load_block(ctx, library_name, als_path, als)) {
    ctx.report_file_name = als_path;
    return;
  }
  for (int e = 0; e < kAliasEntries; ++e) {
    lib.alias_names[static_cast<std::size_t>(e)] =
        formats::get_text(als, static_cast<std::size_t>(e) * kAliasEntryBytes, kAliasNameBytes);
  }

  std::string rlc_path = ctx.settings.data_directory + std::string(library_name) + ".RLC";
  std::vector<std::uint8_t> rlc(kRlcEntries * kRlcEntryBytes, 0);
  if (!load_block(ctx, library_name, rlc_path, rlc)) {
    ctx.report_file_name = rlc_path;
    return;
  }
  for (int e = 0; e < kRlcEntries; ++e) {
    std::size_t off = static_cast<std::size_t>(e) * kRlcEntryBytes;
    lib.rlc[static_cast<std::size_t>(e)].name = formats::get_text(rlc, off + kRlcNameOffset, kRlcNameBytes);
    lib.rlc[static_cast<std::size_t>(e)].value = formats::get_text(rlc, off + kRlcValueOffset, kRlcValueBytes);
  }
  lib.library_name = std::string(library_name);
}

bool cache_parameter_file(RunContext& ctx, int kind) {
  if (kind < 0 || kind >= kModelKindCount) return false;
  LibraryTables& lib = ctx.library;
  // The cache holds the parameter file of one model kind of one library.
  if (kind != lib.cached_kind || lib.cached_library != lib.library_name) {
    const ModelKindInfo& info = kModelKinds[static_cast<std::size_t>(kind)];
    std::string path = fmt::format("{}{}.{}", ctx.settings.data_directory, lib.library_name, info.extension);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(2 * info.parameters * kRecordsPerKind) * 4, 0);
    lib.cached_kind = kNoCachedKind;
    lib.cached_library.clear();
    lib.parameters.assign(block.size() / 4, 0.0f);
    lib.parameter_count = info.parameters;
    if (!load_block(ctx, lib.library_name, path, block)) {
      ctx.report_file_name = path;
      ctx.io_error = kIoError;
      return false;
    }
    for (std::size_t i = 0; i < lib.parameters.size(); ++i) lib.parameters[i] = formats::get_f32(block, 4 * i);
    lib.cached_kind = kind;
    lib.cached_library = lib.library_name;
  }

  return true;
}

int lookup_alias(RunContext& ctx, int kind, std::string_view name) {
  if (kind < 0 || kind >= kModelKindCount) return -1;
  if (name.empty()) {
    ctx.line_buffer = fmt::format("*Warning: No Alias specified for {}. Check circuit ", name);
    write_whole_line(ctx);
    return -1;
  }

  if (!cache_parameter_file(ctx, kind)) return -1;

  const LibraryTables& lib = ctx.library;
  int start = partition_start(kind);
  for (int e = start; e < start + kRecordsPerKind; ++e) {
    std::string stored = console::trim_trailing(lib.alias_names[static_cast<std::size_t>(e)]);
    // A blank alias field names no record.
    if (!stored.empty() && stored == name) return e - start;
  }
  ctx.line_buffer = fmt::format("* {} not found in current library.", name);
  return -1;
}

float parameter(const RunContext& ctx, int plane, int parameter_number, int record) {
  const LibraryTables& lib = ctx.library;
  if (plane < 0 || plane > 1 || parameter_number < 0 || parameter_number >= lib.parameter_count ||
      record < 0 || record >= kRecordsPerKind) {
    return 0.0f;
  }
  auto index = static_cast<std::size_t>(kRecordsPerKind * (plane * lib.parameter_count + parameter_number) + record);
  return index < lib.parameters.size() ? lib.parameters[index] : 0.0f;
}

}  // namespace qlx::exporter

#include "exporter/data/library.h"

#include <fmt/format.h>

#include "exporter/deck_line.h"
#include "platform/dos_path.h"

namespace qlx::exporter {

namespace {

// Sets the I/O error flag and the report name, and remembers the first failed file of
// the deck being written.
void library_failed(RunContext& ctx, const std::string& path) {
  ctx.io_error = kIoError;
  ctx.report_file_name = path;
  if (ctx.failed_library_file.empty()) ctx.failed_library_file = path;
}

}  // namespace

void load_library_tables(RunContext& ctx, std::string_view library_name) {
  ctx.io_error = 0;
  LibraryTables& lib = ctx.library;
  std::string name(library_name);
  // A library name read out of a circuit file must name a file of the data directory.
  bool plain = platform::is_plain_name(name);

  std::string als_path = ctx.settings.data_directory + name + ".ALS";
  lib.alias_index = formats::AliasIndex{};
  if (!plain || !formats::load_alias_index(als_path, lib.alias_index, ctx.io_error)) {
    library_failed(ctx, als_path);
    return;
  }
  std::string rlc_path = ctx.settings.data_directory + name + ".RLC";
  lib.rlc = formats::RlcTable{};
  if (!formats::load_rlc_table(rlc_path, lib.rlc, ctx.io_error)) {
    library_failed(ctx, rlc_path);
    return;
  }
  lib.library_name = name;
}

std::optional<std::string> lookup_rlc_value(const RunContext& ctx, std::string_view text) {
  return formats::lookup_rlc(ctx.library.rlc, text);
}

bool cache_parameter_file(RunContext& ctx, int kind) {
  if (!formats::is_model_kind(kind)) return false;
  LibraryTables& lib = ctx.library;
  // One parameter file is cached, keyed by library and model kind.
  if (kind != lib.cached_kind || lib.cached_library != lib.library_name) {
    std::string path = fmt::format("{}{}.{}", ctx.settings.data_directory, lib.library_name,
                                   formats::kModelKindExtensions[static_cast<std::size_t>(kind)]);
    lib.cached_kind = kNoCachedKind;
    lib.cached_library.clear();
    lib.parameters = formats::ParameterFile(kind);
    if (!platform::is_plain_name(lib.library_name) ||
        !formats::load_parameter_file(path, lib.parameters, ctx.io_error)) {
      library_failed(ctx, path);
      return false;
    }
    lib.cached_kind = kind;
    lib.cached_library = lib.library_name;
  }

  return true;
}

int lookup_alias(RunContext& ctx, int kind, std::string_view name) {
  if (!formats::is_model_kind(kind)) return -1;
  if (name.empty()) {
    ctx.line_buffer = fmt::format("*Warning: No Alias specified for {}. Check circuit ", name);
    write_whole_line(ctx);
    return -1;
  }

  if (!cache_parameter_file(ctx, kind)) return -1;

  int record = formats::lookup_alias(ctx.library.alias_index, kind, name);
  if (record < 0) ctx.line_buffer = fmt::format("* {} not found in current library.", name);
  return record;
}

float parameter(const RunContext& ctx, int plane, int parameter_number, int record) {
  if (ctx.library.cached_kind == kNoCachedKind) return 0.0f;
  return ctx.library.parameters.get(plane, parameter_number, record);
}

}  // namespace qlx::exporter

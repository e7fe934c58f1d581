// Small fixtures of the exporter tests: the fresh temporary directory and whole-file
// reads of tests/support, and a kind table made from readable rows.
#pragma once

#include <string>
#include <vector>

#include "exporter/run_context.h"
#include "tests/support/temp_dir.h"

namespace qlx::exporter {

using qlx::testing::read_file;
using qlx::testing::TempDir;
using qlx::testing::write_file;

// Library tables as a new run starts them: nothing loaded yet.
inline LibraryTables fresh_library(const std::string& data_directory) {
  LibraryTables library;
  library.data_directory = data_directory;
  return library;
}

struct KindRow {
  const char* name;
  int element_class;
  const char* pin_order;
};

// Kinds 1..n from the rows, all exported unless their class is never stored.
inline void set_kinds(RunContext& ctx, const std::vector<KindRow>& rows) {
  auto& defs = ctx.kinds.definitions;
  defs.kinds.assign(1, formats::ComponentKind{});
  for (const KindRow& row : rows) {
    formats::ComponentKind kind;
    kind.name = row.name;
    kind.element_class = static_cast<std::int16_t>(row.element_class);
    kind.pin_order = row.pin_order;
    defs.kinds.push_back(kind);
  }
  ctx.kinds.mark_exported();
}

}  // namespace qlx::exporter

// Small fixtures of the exporter tests: a fresh temporary directory, whole-file reads
// and a kind table made from readable rows.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exporter/run_context.h"

namespace qlx::exporter {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qlx_exporter_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path = ::mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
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

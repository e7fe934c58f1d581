/*
 * Readable names pass through unchanged, while others are rewritten byte by byte and then made
 * unique among the names already given, so results depend on the order of first requests.
 */
#include "exporter/ngspice_names.h"
#include "platform/dos_path.h"

#include <algorithm>

#include <fmt/format.h>

namespace qlx::exporter {

namespace {

bool readable(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

}  // namespace

bool ngspice_reads_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(), readable);
}

std::string ngspice_name_form(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (!readable(c)) c = '_';
  }
  return out;
}

std::string renamed_comment(std::string_view original, std::string_view name) {
  return fmt::format("* {} is written {}: ngspice cannot read that name.", original, name);
}

NgspiceNames::Name NgspiceNames::name_for(std::string_view original) {
  const std::string key = platform::upper(original);
  // The first spelling asked for wins: after r1, a request for R1 returns r1 with changed set.
  if (auto it = by_original_.find(key); it != by_original_.end()) {
    return {it->second, it->second != original, false};
  }
  // Even a readable name can change: if V-15 came first and took V_15, the original V_15 becomes
  // V_15A.
  std::string name = ngspice_name_form(original);
  while (taken_.count(platform::upper(name)) != 0) name += 'A';
  taken_.insert(platform::upper(name));
  by_original_.emplace(key, name);
  return {name, name != original, true};
}

}  // namespace qlx::exporter

/*
 * Lists the regular files of one directory whose names match a wildcard. The directory name is
 * resolved first, then each entry is filtered and tested with wildcard_match, which never touches
 * the disk. No match gives an empty list, unlike the empty optional for a directory that cannot be
 * opened.
 */
#include "platform/dir_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"

namespace qlx::platform {

namespace fs = std::filesystem;

static char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one backtrack point for the last '*': linear in practice
  // and never recursive, so long names cannot exhaust the stack.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and retries after it. With "*AB" on "AAB", B
      // fails against the second A, so '*' takes the first A and the rest matches.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::vector<std::string>> search_directory(std::string_view dos_dir,
                                                         std::string_view pattern) {
  fs::path dir = ".";
  if (!dos_dir.empty()) {
    auto resolved = resolve_existing(dos_dir);
    if (!resolved) return std::nullopt;
    dir = *resolved;
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code sec;
    if (!entry.is_regular_file(sec)) continue;
    // Names differing only in case both stay, as equal texts.
    if (wildcard_match(pattern, name)) names.push_back(upper(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qlx::platform

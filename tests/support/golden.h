// The pieces of the golden tests that do not depend on the program: the case folders,
// installations built from text sources, and the first line where a result differs
// from its expected file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::testing {

// The names of the folders in dir, sorted; only those holding `marker` when it is given.
inline std::vector<std::string> case_folders(const std::filesystem::path& dir, const std::string& marker = "") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_directory() && (marker.empty() || std::filesystem::exists(entry.path() / marker))) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes a text form (a file of the source tree) builds; false with the file and the
// error named when it does not build.
inline bool build_source(const std::filesystem::path& source, std::vector<std::uint8_t>& bytes,
                         std::string& error) {
  tools::TextFormResult built = tools::build_text_form(read_file(source));
  if (!built.ok) {
    error = source.string() + ": " + built.error;
    return false;
  }
  bytes = std::move(built.bytes);
  return true;
}

// A file of an installation: a text form ("NAME.txt" whose first line is
// "qlxtool KIND") is built into NAME, any other file is copied as it is.
inline bool install_file(const std::filesystem::path& source, const std::filesystem::path& target,
                         std::string& error) {
  std::string bytes = read_file(source);
  if (source.extension() != ".txt" || bytes.rfind("qlxtool ", 0) != 0) {
    if (write_file(target, bytes)) return true;
    error = "cannot write " + target.string();
    return false;
  }
  std::vector<std::uint8_t> built;
  if (!build_source(source, built, error)) return false;
  std::filesystem::path name = target;
  name.replace_extension();
  if (write_file(name, std::string(built.begin(), built.end()))) return true;
  error = "cannot write " + name.string();
  return false;
}

// Every file under source, installed at the same place under target.
inline bool install_tree(const std::filesystem::path& source, const std::filesystem::path& target,
                         std::string& error) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    if (!install_file(entry.path(), target / std::filesystem::relative(entry.path(), source), error)) return false;
  }
  return true;
}

// Lines split at '\n', each keeping its '\r' so that a missing CR shows.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Empty when equal; otherwise the number of the first differing line and that line of
// both, a CR shown as \r.
inline std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  auto visible = [](const std::string& line) {
    std::string out;
    for (char c : line) out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
  };
  auto e = split_lines(expected), a = split_lines(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    std::string el = i < e.size() ? e[i] : "<end of file>";
    std::string al = i < a.size() ? a[i] : "<end of file>";
    if (el != al || i + 1 == std::max(e.size(), a.size())) {
      return "line " + std::to_string(i + 1) + "\n  expected: " + visible(el) + "\n  actual:   " + visible(al);
    }
  }
  return "the files differ in their last line end";
}

}  // namespace qlx::testing

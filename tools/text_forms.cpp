#include "tools/text_forms.h"

#include "platform/dos_path.h"

namespace qlx::tools {

const std::vector<FileKind>& file_kinds() {
  static const std::vector<FileKind> kinds = {
      {"COMPEDIT", {".QLX"}, build_compedit, dump_compedit},
  };
  return kinds;
}

const FileKind* kind_for_text(std::string_view text) {
  std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  const std::string_view prefix = "qlxtool ";
  if (first.substr(0, prefix.size()) != prefix) return nullptr;
  std::string keyword = platform::upper(first.substr(prefix.size()));
  while (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
  for (const auto& k : file_kinds()) {
    if (k.keyword == keyword) return &k;
  }
  return nullptr;
}

const FileKind* kind_for_file_name(std::string_view name) {
  std::string up = platform::upper(name);
  for (const auto& k : file_kinds()) {
    for (const auto& ext : k.extensions) {
      if (up.size() >= ext.size() && up.compare(up.size() - ext.size(), ext.size(), ext) == 0) {
        return &k;
      }
    }
  }
  return nullptr;
}

TextFormResult build_text_form(std::string_view text) {
  const FileKind* kind = kind_for_text(text);
  if (kind == nullptr) {
    TextFormResult r;
    r.error = "line 1: expected \"qlxtool KIND\" with a known kind";
    return r;
  }
  return kind->build(text);
}

}  // namespace qlx::tools

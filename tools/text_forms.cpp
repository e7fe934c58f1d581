/*
 * Connects each kind of binary file with the functions that build and dump it, through one table.
 * Building finds its row from the keyword in the text's first line, dumping from the file name.
 * Both lookups return a pointer into the table, which lives until the program ends, or null when
 * nothing matches.
 */
#include "tools/text_forms.h"

#include "platform/dos_path.h"

namespace qlx::tools {
namespace {

// FileKind holds plain function pointers with no room for a kind number, so the number is fixed at
// compile time and each kind gets a function of its own.
template <int Kind>
bool dump_parameter(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error) {
  return dump_parameter_file(Kind, bytes, text, error);
}

}  // namespace

const std::vector<FileKind>& file_kinds() {
  static const std::vector<FileKind> kinds = {
      {"COMPEDIT", {".QLX"}, build_compedit, dump_compedit},
      // Library files. The old library is named LIBRARY.<name>; see kind_for_file_name.
      {"ALS", {".ALS"}, build_alias_index, dump_alias_index},
      {"RLC", {".RLC"}, build_rlc_table, dump_rlc_table},
      {"OPA", {".OPA"}, build_parameter_file, dump_parameter<0>},
      {"DIO", {".DIO"}, build_parameter_file, dump_parameter<1>},
      {"BJT", {".BJT"}, build_parameter_file, dump_parameter<2>},
      {"MOS", {".MOS"}, build_parameter_file, dump_parameter<3>},
      {"JFT", {".JFT"}, build_parameter_file, dump_parameter<4>},
      {"PUL", {".PUL"}, build_parameter_file, dump_parameter<5>},
      {"SIN", {".SIN"}, build_parameter_file, dump_parameter<6>},
      {"POL", {".POL"}, build_parameter_file, dump_parameter<7>},
      {"UTX", {".UTX"}, build_user_functions, dump_user_functions},
      {"OLDLIB", {}, build_old_library, dump_old_library},
  };
  return kinds;
}

const FileKind* kind_for_text(std::string_view text) {
  // Stopping at either line end character keeps a DOS carriage return out of the keyword.
  std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  const std::string_view prefix = "qlxtool ";
  // The prefix must match exactly, while the keyword may be in any case and have spaces after it:
  // "qlxtool rlc " finds RLC.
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
  // An old library file is LIBRARY.<library name>, whatever the name after the period.
  if (up.compare(platform::last_component_start(up), 8, "LIBRARY.") == 0) {
    // This has to come before the endings are tried, or LIBRARY.BJT would be taken for a BJT
    // parameter file.
    for (const auto& k : file_kinds()) {
      if (k.keyword == "OLDLIB") return &k;
    }
  }
  for (const auto& k : file_kinds()) {
    for (const auto& ext : k.extensions) {
      // The size test comes first because the subtraction would wrap around for a name shorter
      // than the ending.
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

// The readable text forms of the suite's binary files, used by qlxtool and by the
// tests to build fixtures. Each form starts with a line "qlxtool KIND" naming its kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::tools {

struct TextFormResult {
  bool ok = false;
  std::string error;                // what is wrong, with the line number, when !ok
  std::vector<std::uint8_t> bytes;  // the whole binary file when ok
};

struct FileKind {
  std::string keyword;                  // the KIND of the "qlxtool KIND" line
  std::vector<std::string> extensions;  // upper-case file name endings dump recognises
  // Text form to the whole binary file (array image header included where it has one).
  TextFormResult (*build)(std::string_view text);
  // Binary file to its text form; false with an error text when the bytes do not fit.
  bool (*dump)(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);
};

// Every kind qlxtool knows.
const std::vector<FileKind>& file_kinds();

// The kind named by the first line of a text form, or by a file name's ending.
const FileKind* kind_for_text(std::string_view text);
const FileKind* kind_for_file_name(std::string_view name);

// Builds a text form of whatever kind its first line names.
TextFormResult build_text_form(std::string_view text);

// Each form's pair of functions, one source file per form (NAME_text.cpp).
TextFormResult build_compedit(std::string_view text);
bool dump_compedit(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);

// Library files: ALS, RLC, one keyword per parameter file extension (OPA ... POL, the
// dump told the kind by number), UTX and the old library OLDLIB.
TextFormResult build_alias_index(std::string_view text);
bool dump_alias_index(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);
TextFormResult build_rlc_table(std::string_view text);
bool dump_rlc_table(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);
TextFormResult build_parameter_file(std::string_view text);
bool dump_parameter_file(int kind, const std::vector<std::uint8_t>& bytes, std::string& text,
                         std::string& error);
TextFormResult build_user_functions(std::string_view text);
bool dump_user_functions(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);
TextFormResult build_old_library(std::string_view text);
bool dump_old_library(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);

}  // namespace qlx::tools

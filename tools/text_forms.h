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

// Each kind's pair of functions, one source file per kind.
TextFormResult build_compedit(std::string_view text);
bool dump_compedit(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);

}  // namespace qlx::tools

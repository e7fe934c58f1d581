// Run-wide state of one converter run, passed by reference to every phase.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "converter/circuit.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "platform/file_failure.h"

namespace qlx::converter {

// Progress lines go to the output stream, failures and warnings to the error stream,
// each as one line. The system's reason for a failure goes to `reasons` (the program's
// standard error; none in the library's tests).
struct Console {
  std::ostream* out;
  std::ostream* err;
  std::ostream* reasons = nullptr;
  void progress(std::string_view line) const { *out << line << '\n'; }
  void failure(std::string_view line) const { *err << line << '\n'; }
  // A failure that names a file: when the system gave a reason for that file, the
  // line "nuvotrex: PATH: REASON" follows.
  void failure(std::string_view line, std::string_view file) const {
    failure(line);
    if (!reasons) return;
    if (auto reason = platform::failure_line(file)) *reasons << *reason << '\n';
  }
};

// The library files the converter reads, kept across circuits.
struct LibraryState {
  formats::AliasIndex alias_index;  // all zero bytes before the first load
  bool alias_missing = false;
  formats::OldLibrary old_library;
  std::string last_old_library;  // full name of the file now in old_library
};

struct RunContext {
  Console console{nullptr, nullptr};
  std::string definitions_dir;
  std::string source_dir;
  std::string destination_dir;
  std::vector<std::string> circuit_list;
  ComponentDefinitions kinds;
  int short6 = 0;
  int short3 = 0;
  int tie = 0;
  LibraryState library;
};

}  // namespace qlx::converter

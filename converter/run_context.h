// Run-wide state of one converter run, passed by reference to every phase.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/name_table.h"
#include "converter/circuit.h"
#include "converter/kind_table.h"
#include "converter/net_numbering.h"
#include "formats/circuit_file.h"
#include "formats/library.h"
#include "formats/old_library.h"
#include "platform/file_failure.h"

namespace qlx::converter {

// Console lines kept in their order for printing later, each with the stream it is for:
// a converting thread's lines that the writing stage prints (write_stage.h).
struct HeldLines {
  enum class Stream : std::uint8_t { kOut, kErr, kReasons };
  std::string text;  // the lines, each followed by '\n'
  std::vector<std::pair<Stream, std::size_t>> ends;  // per line: its stream, where it ends in text
  void add(Stream stream, std::string_view line) {
    text.append(line);
    text += '\n';
    ends.emplace_back(stream, text.size());
  }
  void clear() {
    text.clear();
    ends.clear();
  }
};

// Progress lines go to the output stream, failures and warnings to the error stream,
// each as one line. The system's reason for a failure goes to `reasons` (the program's
// standard error; none in the library's tests). While `held` is set the lines are kept
// there, in order, and print() writes them to the streams later.
struct Console {
  std::ostream* out;
  std::ostream* err;
  std::ostream* reasons = nullptr;
  HeldLines* held = nullptr;
  void progress(std::string_view line) const { put(HeldLines::Stream::kOut, line); }
  void failure(std::string_view line) const { put(HeldLines::Stream::kErr, line); }
  // A failure that names a file: when the system gave a reason for that file, the
  // line "nuvotrex: PATH: REASON" follows. The reason is the one recorded now.
  void failure(std::string_view line, std::string_view file) const {
    failure(line);
    if (!reasons) return;
    if (auto reason = platform::failure_line(file)) put(HeldLines::Stream::kReasons, *reason);
  }
  // Writes held lines to this console's streams, each run of lines for one stream at
  // once.
  void print(const HeldLines& lines) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.ends.size();) {
      const HeldLines::Stream stream = lines.ends[i].first;
      while (i < lines.ends.size() && lines.ends[i].first == stream) ++i;
      const std::size_t end = lines.ends[i - 1].second;
      if (std::ostream* to = stream_for(stream)) to->write(lines.text.data() + start, static_cast<std::streamsize>(end - start));
      start = end;
    }
  }

 private:
  std::ostream* stream_for(HeldLines::Stream stream) const {
    switch (stream) {
      case HeldLines::Stream::kOut: return out;
      case HeldLines::Stream::kErr: return err;
      case HeldLines::Stream::kReasons: return reasons;
    }
    return nullptr;
  }
  void put(HeldLines::Stream stream, std::string_view line) const {
    if (held) {
      held->add(stream, line);
    } else if (std::ostream* to = stream_for(stream)) {
      *to << line << '\n';
    }
  }
};

using console::NameTable;

// The names of one alias file as the conversion reads them (blanks at both ends
// removed), per model kind, and which texts are names of each kind.
struct AliasNames {
  // Not constexpr: clang 14 crashes trying to evaluate a local AliasNames's 400 empty
  // strings as a constant.
  AliasNames() {}
  using KindNames = std::array<std::string, formats::kRecordsPerKind>;
  std::array<KindNames, formats::kModelKinds> names{};
  std::array<console::NameIndex, formats::kModelKinds> records{};
};

// The library files the converter reads, kept across circuits.
struct LibraryState {
  // Every alias file the run has loaded, by the name it was built under, so each is
  // read once per run; a file that failed to load is kept as failed.
  std::unordered_map<std::string, std::optional<AliasNames>> alias_files;
  AliasNames no_alias_file;   // what the names are before the first file is loaded
  std::string alias_file;     // the file the current names come from; empty: none yet
  bool alias_missing = false;
  formats::OldLibrary old_library;
  std::string last_old_library;  // full name of the file now in old_library
  // Lookups in old_library by name: the first old RLC entry 0..78 of each name (its
  // value text) and the first record of each transformer name.
  NameTable<std::string> old_rlc_values;
  console::NameIndex transformer_records;
  // The value text of each transformer record of old_library ("L1/L2/K"), made when
  // first asked for; empty for one not made yet.
  std::array<std::string, 50> transformer_texts;
};

struct RunContext {
  Console console{nullptr, nullptr};
  std::string definitions_dir;
  std::string source_dir;
  std::string destination_dir;
  std::vector<std::string> circuit_list;
  ComponentDefinitions kinds;
  // The facts of `kinds`, read out at first use (the kinds stay as loaded for the run).
  const KindTable& kind_table() {
    if (!kind_table_.built()) kind_table_ = KindTable(kinds);
    return kind_table_;
  }
  int short6 = 0;
  int short3 = 0;
  int tie = 0;
  LibraryState library;
  // The analysis part of the circuit file being made, kept from circuit to circuit so
  // that its buffers are allocated once (the file's text is made in the writing
  // stage's job, write_stage.h).
  formats::CircuitFile file_analysis;
  // The net numbering's point table, whose grid is allocated once.
  PointTable point_table;

 private:
  KindTable kind_table_;
};

}  // namespace qlx::converter

// Run-wide state of one converter run, passed by reference to every phase.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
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

using console::NameTable;

// Names of at most 8 characters (alias names, the old library's record names) and the
// first record of each, found by their text. Each name is held as its characters
// packed into one 64-bit word beside its length: a text is sought by packing it the
// same way and comparing two numbers, in an open-addressed table of more than twice as
// many slots as names.
class ShortNameIndex {
 public:
  static constexpr std::size_t kMaxName = 8;
  static constexpr int kMaxNames = 50;
  // The name of `record`; a name given before keeps its first record, and an empty one
  // (or one too long) matches nothing. At most kMaxNames names.
  void add(std::string_view name, int record) {
    if (name.empty() || name.size() > kMaxName) return;
    const std::uint64_t key = packed(name);
    std::size_t i = slot(key, name.size());
    while (sizes_[i] != 0) {
      if (sizes_[i] == name.size() && keys_[i] == key) return;
      i = (i + 1) & (kSlots - 1);
    }
    keys_[i] = key;
    sizes_[i] = static_cast<std::uint8_t>(name.size());
    records_[i] = static_cast<std::uint8_t>(record);
  }
  // The first record of the name equal to `text`, -1 for none.
  int find(std::string_view text) const {
    if (text.empty() || text.size() > kMaxName) return -1;
    const std::uint64_t key = packed(text);
    for (std::size_t i = slot(key, text.size()); sizes_[i] != 0; i = (i + 1) & (kSlots - 1)) {
      if (sizes_[i] == text.size() && keys_[i] == key) return records_[i];
    }
    return -1;
  }
  void clear() { sizes_.fill(0); }

 private:
  static constexpr std::size_t kSlots = 128;
  static_assert(kSlots >= 2 * kMaxNames && std::has_single_bit(kSlots));
  // The characters of a text of 1..8 characters, the first in the lowest byte. Two
  // loads that overlap in the middle cover the text; the bytes they share are the same
  // characters, so or-ing them keeps each in its place.
  static std::uint64_t packed(std::string_view t) {
    const auto* s = reinterpret_cast<const unsigned char*>(t.data());
    const std::size_t n = t.size();
    if (n >= 4) {
      std::uint32_t head = 0, tail = 0;
      std::memcpy(&head, s, 4);
      std::memcpy(&tail, s + n - 4, 4);
      if constexpr (std::endian::native == std::endian::big) {
        head = __builtin_bswap32(head);
        tail = __builtin_bswap32(tail);
      }
      return std::uint64_t{head} | (std::uint64_t{tail} << (8 * (n - 4)));
    }
    return std::uint64_t{s[0]} | (std::uint64_t{s[n / 2]} << (8 * (n / 2))) | (std::uint64_t{s[n - 1]} << (8 * (n - 1)));
  }
  static std::size_t slot(std::uint64_t key, std::size_t size) {
    return static_cast<std::size_t>(((key + size) * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(kSlots)));
  }
  std::array<std::uint64_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> sizes_{};  // 0: a free slot
  std::array<std::uint8_t, kSlots> records_{};
};
static_assert(ShortNameIndex::kMaxName >= formats::kAliasTextWidth && ShortNameIndex::kMaxName >= formats::kOldNameSlotWidth);
static_assert(ShortNameIndex::kMaxNames >= formats::kRecordsPerKind);

// The names of one alias file as the conversion reads them (blanks at both ends
// removed), per model kind, and which texts are names of each kind.
struct AliasNames {
  // Not constexpr: clang 14 crashes trying to evaluate a local AliasNames's 400 empty
  // strings as a constant.
  AliasNames() {}
  using KindNames = std::array<std::string, formats::kRecordsPerKind>;
  std::array<KindNames, formats::kModelKinds> names{};
  std::array<ShortNameIndex, formats::kModelKinds> records{};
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
  ShortNameIndex transformer_records;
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
  // The circuit file being written and its analysis part, kept from circuit to circuit
  // so that their buffers are allocated once.
  formats::CircuitFileWriter file_text;
  formats::CircuitFile file_analysis;
  // The net numbering's point table, whose grid is allocated once.
  PointTable point_table;

 private:
  KindTable kind_table_;
};

}  // namespace qlx::converter

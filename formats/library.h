// The library files that lombarix writes and veldrix and nuvotrex read: the alias
// index NAME.ALS, the RLC table NAME.RLC, the eight parameter files (NAME.OPA ...
// NAME.POL) and the user function file NAME.UTX. The .ALS, .RLC and parameter files
// are array images (array_image.h); the tables below hold their payload bytes and the
// functions index them through the layout constants, so no caller needs an offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.h"

namespace qlx::formats {

// ---- Model kinds -------------------------------------------------------------------

inline constexpr int kModelKinds = 8;
inline constexpr int kRecordsPerKind = 50;
inline constexpr int kNoModelKind = -1;

inline constexpr int kOpa = 0, kDio = 1, kBjt = 2, kMos = 3, kJft = 4, kPul = 5, kSin = 6,
                     kPol = 7;

// The kind's file extension, which is also its name inside the programs.
inline constexpr std::array<std::string_view, kModelKinds> kModelKindExtensions = {
    "OPA", "DIO", "BJT", "MOS", "JFT", "PUL", "SIN", "POL"};
inline constexpr std::array<int, kModelKinds> kParametersPerRecord = {12, 14, 40, 47,
                                                                      12, 7,  8,  9};

inline constexpr bool is_model_kind(int kind) { return kind >= 0 && kind < kModelKinds; }
inline constexpr int parameters_per_record(int kind) { return kParametersPerRecord[kind]; }
// The kind for an extension such as "BJT" (exact, upper case), or kNoModelKind.
int model_kind_for_extension(std::string_view extension);

// ---- Alias index (NAME.ALS) --------------------------------------------------------

inline constexpr std::size_t kAliasEntries = 421;        // entries 0..420
inline constexpr std::size_t kAliasEntrySize = 12;
inline constexpr std::size_t kAliasTextWidth = 8;        // bytes 0..7: the text field
inline constexpr std::size_t kAliasZeroBytes = 4;        // bytes 8..11: zero
inline constexpr std::size_t kAliasIndexBytes = kAliasEntries * kAliasEntrySize;  // 5052
inline constexpr int kFirstAliasEntry = 20;              // entries 0..19 are the header
inline constexpr int kLastAliasEntry = 420;              // always blank

// Header entries: two 16-bit words in bytes 0..3 of the text field, blanks after.
inline constexpr int kAliasCountEntry = 0;      // 1, 420
inline constexpr int kAliasKindEntry0 = 1;      // 1 + k: 50, P(k)
inline constexpr int kAliasUserFunctionEntry = 10;  // 10, 189
inline constexpr int kAliasRlcEntry = 11;       // 40, 22
inline constexpr std::int16_t kAliasCountWord1 = 1, kAliasCountWord2 = 420;
inline constexpr std::int16_t kUserFunctionCount = 10, kUserFunctionWord2 = 189;

inline constexpr int first_alias_entry(int kind) { return kFirstAliasEntry + 50 * kind; }
inline constexpr int alias_entry(int kind, int record) {
  return first_alias_entry(kind) + record;
}
inline constexpr std::size_t alias_entry_offset(int entry) {
  return static_cast<std::size_t>(entry) * kAliasEntrySize;
}

// How a reader takes an alias field before comparing it. veldrix reads 9 bytes up to
// the first zero byte and removes trailing blanks; nuvotrex reads the 8-byte text
// field and removes blanks at both ends.
struct AliasReading {
  std::size_t width = kAliasTextWidth + 1;
  bool trim_leading = false;
};
inline constexpr AliasReading kExporterAliasReading{kAliasTextWidth + 1, false};
inline constexpr AliasReading kConverterAliasReading{kAliasTextWidth, true};

// The alias index table: the payload of NAME.ALS. Value-initialised it is all zero
// bytes (what a reader's fixed table holds before the first load).
struct AliasIndex {
  std::array<std::uint8_t, kAliasIndexBytes> bytes{};
  std::span<std::uint8_t> data() { return bytes; }
  std::span<const std::uint8_t> data() const { return bytes; }
};

// A table as lombarix starts it: every text field 8 blanks, bytes 8..11 zero.
AliasIndex blank_alias_index();
// Writes header entries 0..19 (entries 9 and 12..19 blank).
void write_alias_header(AliasIndex& index);
// The alias of (kind, record), blank-padded and cut to 8 characters.
void set_alias(AliasIndex& index, int kind, int record, std::string_view name);
// The two header words of an entry (bytes 0..1 and 2..3).
std::pair<std::int16_t, std::int16_t> alias_header_words(const AliasIndex& index, int entry);
void set_alias_header_words(AliasIndex& index, int entry, std::int16_t a, std::int16_t b);
// The raw text field of an entry: its 8 bytes as they are (zero bytes included).
std::string alias_field(const AliasIndex& index, int entry);
// The name of an entry as a reader takes it (see AliasReading); empty for a blank field.
std::string alias_name(const AliasIndex& index, int entry,
                       AliasReading reading = kExporterAliasReading);
// Record number 0..49 of the first entry of the kind whose name equals `name` exactly
// (case-sensitive), or -1. A blank field matches nothing, and an empty name nothing.
int lookup_alias(const AliasIndex& index, int kind, std::string_view name,
                 AliasReading reading = kExporterAliasReading);

// ---- RLC table (NAME.RLC) ----------------------------------------------------------

inline constexpr std::size_t kRlcEntries = 40;
inline constexpr std::size_t kRlcEntrySize = 22;
inline constexpr std::size_t kRlcNameOffset = 0, kRlcNameWidth = 4;    // byte 4 zero
inline constexpr std::size_t kRlcValueOffset = 5, kRlcValueWidth = 16; // byte 21 zero
inline constexpr std::size_t kRlcTableBytes = kRlcEntries * kRlcEntrySize;  // 880

inline constexpr std::size_t rlc_entry_offset(std::size_t entry) { return entry * kRlcEntrySize; }

struct RlcTable {
  std::array<std::uint8_t, kRlcTableBytes> bytes{};
  std::span<std::uint8_t> data() { return bytes; }
  std::span<const std::uint8_t> data() const { return bytes; }
};

// Name and value text, each left-aligned, cut to its field and blank-padded; the
// terminating zero bytes 4 and 21 are set to zero.
void set_rlc_entry(RlcTable& table, std::size_t entry, std::string_view name,
                   std::string_view value);
// The name from byte 0 up to its zero byte (at most through byte 4), trailing blanks
// removed.
std::string rlc_name(const RlcTable& table, std::size_t entry);
// The value text from byte 5 up to its zero byte (at most through byte 21), blanks kept.
std::string rlc_value(const RlcTable& table, std::size_t entry);
// The value text of the first entry whose name equals `text`; nullopt when none does.
// An entry with an empty (blank) name matches nothing.
std::optional<std::string> lookup_rlc(const RlcTable& table, std::string_view text);

// ---- Parameter files (NAME.OPA ... NAME.POL) ---------------------------------------

inline constexpr int kPlanes = 2;  // plane 0: the values; plane 1: the old second values

// Byte offset in the payload of (plane, parameter, record) of a kind with `parameters`
// per record: the record number varies fastest, then the parameter, then the plane.
inline constexpr std::size_t parameter_offset(int parameters, int plane, int parameter,
                                              int record) {
  return 4 * static_cast<std::size_t>(record + kRecordsPerKind * (parameter + parameters * plane));
}
inline constexpr std::size_t parameter_file_bytes(int kind) {
  return 400 * static_cast<std::size_t>(kParametersPerRecord[kind]);
}

// The payload of one parameter file, zero-filled when made.
struct ParameterFile {
  int kind = kOpa;
  std::vector<std::uint8_t> bytes;

  explicit ParameterFile(int kind_ = kOpa);
  int parameters() const { return parameters_per_record(kind); }
  std::span<std::uint8_t> data() { return bytes; }
  std::span<const std::uint8_t> data() const { return bytes; }
  // 0 outside the table (plane, parameter or record out of range). Inline: a deck reads
  // every parameter of every card and element through it.
  float get(int plane, int parameter, int record) const {
    if (plane < 0 || plane >= kPlanes || parameter < 0 || parameter >= parameters() || record < 0 ||
        record >= kRecordsPerKind) {
      return 0.0f;
    }
    return get_f32(bytes, parameter_offset(parameters(), plane, parameter, record));
  }
  void set(int plane, int parameter, int record, float value);
};

// ---- User function file (NAME.UTX) -------------------------------------------------

// The lines of a user function file (CR LF, a lone LF or CR each end a line); the
// bytes are kept as they are, 0x14 included.
std::vector<std::string> parse_user_function_file(std::span<const std::uint8_t> bytes);
// The file bytes: every line followed by CR LF.
std::vector<std::uint8_t> build_user_function_file(std::span<const std::string> lines);

// ---- Loading and writing ------------------------------------------------------------

// Loaders follow the array image rule: every byte after the header goes into the table,
// cut to its size; a shorter payload leaves the rest as it was. io_error is 0 or console::kIoError.
bool load_alias_index(std::string_view dos_path, AliasIndex& index, std::int16_t& io_error);
bool load_rlc_table(std::string_view dos_path, RlcTable& table, std::int16_t& io_error);
bool load_parameter_file(std::string_view dos_path, ParameterFile& file, std::int16_t& io_error);

// Whole files (array image with the payload length in its header; segment and offset
// words 0). False when the file cannot be created or written completely.
bool write_alias_index(std::string_view dos_path, const AliasIndex& index);
bool write_rlc_table(std::string_view dos_path, const RlcTable& table);
bool write_parameter_file(std::string_view dos_path, const ParameterFile& file);
bool write_user_function_file(std::string_view dos_path, std::span<const std::string> lines);

}  // namespace qlx::formats

/*
 * Reads and edits the library tables directly in their file payload bytes, and splits and joins
 * the lines of the user function file. Setters put text or numbers at computed offsets, and the
 * load and write functions pass the same bytes to the array image layer, so no conversion step
 * lies between. An entry, kind or record out of range is ignored by the setters and gives an
 * empty, zero or not-found result elsewhere. A new alias index starts with blank_alias_index and
 * needs write_alias_header before it is saved; aliases may be set before or after the header,
 * since the two use separate entries.
 */
#include "formats/library.h"

#include <algorithm>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "platform/files.h"

namespace qlx::formats {
namespace {

// Blanks removed at the end, and at the start too when `leading` is set.
std::string_view trimmed(std::string_view text, bool leading) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (leading && !text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The name of an alias entry and of an RLC entry as views of the table's bytes: the
// lookups compare them where they stand.
std::string_view alias_name_view(const AliasIndex& index, int entry, AliasReading reading) {
  // The cap keeps a wider reading inside its own 12-byte entry, so it cannot run into the next
  // name or past the end of the table.
  const std::size_t width = std::min(reading.width, kAliasEntrySize);
  return trimmed(text_view(index.bytes, alias_entry_offset(entry), width), reading.trim_leading);
}
// The width of 5 takes in the terminator at byte 4. The entry is not checked here, so callers must
// pass one below kRlcEntries.
std::string_view rlc_name_view(const RlcTable& table, std::size_t entry) {
  return trimmed(text_view(table.bytes, rlc_entry_offset(entry) + kRlcNameOffset, kRlcNameWidth + 1), false);
}

// The entry is unsigned, so a negative number converted on the way in becomes huge and fails this
// one test.
bool valid_rlc_entry(std::size_t entry) { return entry < kRlcEntries; }
bool valid_alias_entry(int entry) {
  return entry >= 0 && static_cast<std::size_t>(entry) < kAliasEntries;
}

}  // namespace

// The result is the position in kModelKindExtensions, so that array must keep the order of kOpa to
// kPol: "BJT" gives 2, which is kBjt.
int model_kind_for_extension(std::string_view extension) {
  for (int k = 0; k < kModelKinds; ++k) {
    if (kModelKindExtensions[k] == extension) return k;
  }
  return kNoModelKind;
}

AliasIndex blank_alias_index() {
  AliasIndex index;
  for (std::size_t e = 0; e < kAliasEntries; ++e) {
    put_text(index.bytes, alias_entry_offset(static_cast<int>(e)), kAliasTextWidth, "");
  }
  return index;
}

void set_alias_header_words(AliasIndex& index, int entry, std::int16_t a, std::int16_t b) {
  if (!valid_alias_entry(entry)) return;
  std::size_t off = alias_entry_offset(entry);
  put_i16(index.bytes, off, a);
  put_i16(index.bytes, off + 2, b);
  put_text(index.bytes, off + 4, kAliasTextWidth - 4, "");
}

// Zeros for a bad entry look the same as stored zeros. On a name entry, the result is just its
// first four characters taken as two numbers.
std::pair<std::int16_t, std::int16_t> alias_header_words(const AliasIndex& index, int entry) {
  if (!valid_alias_entry(entry)) return {0, 0};
  std::size_t off = alias_entry_offset(entry);
  return {get_i16(index.bytes, off), get_i16(index.bytes, off + 2)};
}

// All twenty header entries are wiped first and the words filled in afterwards; the other order
// would erase them. Entries from 20 on are not touched, so this may run on an index that already
// holds aliases.
void write_alias_header(AliasIndex& index) {
  for (int e = 0; e < kFirstAliasEntry; ++e) {
    put_text(index.bytes, alias_entry_offset(e), kAliasTextWidth, "");
    put_text(index.bytes, alias_entry_offset(e) + kAliasTextWidth, kAliasZeroBytes, "", '\0');
  }
  set_alias_header_words(index, kAliasCountEntry, kAliasCountWord1, kAliasCountWord2);
  for (int k = 0; k < kModelKinds; ++k) {
    // Kind k sits in entry 1 + k: for kBjt, entry 3 gets the words 50 and 40.
    set_alias_header_words(index, kAliasKindEntry0 + k, kRecordsPerKind,
                           static_cast<std::int16_t>(kParametersPerRecord[k]));
  }
  set_alias_header_words(index, kAliasUserFunctionEntry, kUserFunctionCount, kUserFunctionWord2);
  set_alias_header_words(index, kAliasRlcEntry, static_cast<std::int16_t>(kRlcEntries),
                         static_cast<std::int16_t>(kRlcEntrySize));
}

void set_alias(AliasIndex& index, int kind, int record, std::string_view name) {
  // Without the record test, record 50 of one kind would overwrite record 0 of the next. An
  // accepted pair such as kind 2, record 3 is entry 20 + 100 + 3 = 123, at byte 1476.
  if (!is_model_kind(kind) || record < 0 || record >= kRecordsPerKind) return;
  std::size_t off = alias_entry_offset(alias_entry(kind, record));
  put_text(index.bytes, off, kAliasTextWidth, name);
  // A name of eight characters fills its field, so the zero in byte 8 is what ends it for a reader
  // that takes 9 bytes.
  put_text(index.bytes, off + kAliasTextWidth, kAliasZeroBytes, "", '\0');
}

std::string alias_field(const AliasIndex& index, int entry) {
  if (!valid_alias_entry(entry)) return {};
  std::size_t off = alias_entry_offset(entry);
  // The explicit length keeps zero bytes that would otherwise end the string early.
  return std::string(reinterpret_cast<const char*>(index.bytes.data() + off), kAliasTextWidth);
}

std::string alias_name(const AliasIndex& index, int entry, AliasReading reading) {
  if (!valid_alias_entry(entry)) return {};
  return std::string(alias_name_view(index, entry, reading));
}

int lookup_alias(const AliasIndex& index, int kind, std::string_view name, AliasReading reading) {
  // Blank fields are trimmed to an empty text, so an empty name would match the first unused
  // record. `name` itself is not trimmed: one with trailing blanks finds nothing.
  if (!is_model_kind(kind) || name.empty()) return -1;
  for (int r = 0; r < kRecordsPerKind; ++r) {
    if (alias_name_view(index, alias_entry(kind, r), reading) == name) return r;
  }
  return -1;
}

// Entry 2, for example, starts at byte 44: name in 44..47, zero in 48, value in 49..64, zero in
// 65.
void set_rlc_entry(RlcTable& table, std::size_t entry, std::string_view name,
                   std::string_view value) {
  if (!valid_rlc_entry(entry)) return;
  std::size_t off = rlc_entry_offset(entry);
  put_text(table.bytes, off + kRlcNameOffset, kRlcNameWidth, name);
  table.bytes[off + kRlcNameOffset + kRlcNameWidth] = 0;
  put_text(table.bytes, off + kRlcValueOffset, kRlcValueWidth, value);
  table.bytes[off + kRlcValueOffset + kRlcValueWidth] = 0;
}

std::string rlc_name(const RlcTable& table, std::size_t entry) {
  if (!valid_rlc_entry(entry)) return {};
  return std::string(rlc_name_view(table, entry));
}

// The padding comes back too: "10K" stored by set_rlc_entry is returned with 13 blanks after it.
std::string rlc_value(const RlcTable& table, std::size_t entry) {
  if (!valid_rlc_entry(entry)) return {};
  return get_text(table.bytes, rlc_entry_offset(entry) + kRlcValueOffset, kRlcValueWidth + 1);
}

// When names repeat, the lowest entry wins. An entry that is found but has an empty value still
// returns a string, which callers can tell from nullopt.
std::optional<std::string> lookup_rlc(const RlcTable& table, std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t h = 0; h < kRlcEntries; ++h) {
    if (rlc_name_view(table, h) == text) return rlc_value(table, h);
  }
  return std::nullopt;
}

// An invalid kind becomes kOpa before the size is worked out. `bytes` is sized from the member
// `kind`, not from the argument, so `kind` must stay declared ahead of `bytes`.
ParameterFile::ParameterFile(int kind_)
    : kind(is_model_kind(kind_) ? kind_ : kOpa), bytes(parameter_file_bytes(kind), 0) {}

void ParameterFile::set(int plane, int parameter, int record, float value) {
  // Each index is tested on its own, since a wrong one could still give an offset inside the table
  // and overwrite another value. For kBjt, plane 1, parameter 2, record 3 is byte 4 * (3 + 50 * (2
  // + 40)) = 8412.
  if (plane < 0 || plane >= kPlanes || parameter < 0 || parameter >= parameters() || record < 0 ||
      record >= kRecordsPerKind) {
    return;
  }
  put_f32(bytes, parameter_offset(parameters(), plane, parameter, record), value);
}

std::vector<std::string> parse_user_function_file(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> lines;
  std::string line;
  // Set while the current line has characters but no line end yet.
  bool pending = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise add an empty line after each real one.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      pending = false;
    } else {
      line += c;
      pending = true;
    }
  }
  // A last line without a line end is kept, while a file that ends in CR LF gets no extra empty
  // line. "A", CR LF, CR LF, "B" gives three lines, the middle one empty.
  if (pending) lines.push_back(line);
  return lines;
}

// Lines are copied unchanged, so one that contains a CR or LF is read back as several.
std::vector<std::uint8_t> build_user_function_file(std::span<const std::string> lines) {
  std::vector<std::uint8_t> out;
  for (const auto& line : lines) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

bool load_alias_index(std::string_view dos_path, AliasIndex& index, std::int16_t& io_error) {
  return load_array_image(dos_path, index.data(), io_error).status == 0;
}

bool load_rlc_table(std::string_view dos_path, RlcTable& table, std::int16_t& io_error) {
  return load_array_image(dos_path, table.data(), io_error).status == 0;
}

// The size and layout come from the kind `file` was made with, so make it with the kind that the
// path's extension names.
bool load_parameter_file(std::string_view dos_path, ParameterFile& file, std::int16_t& io_error) {
  return load_array_image(dos_path, file.data(), io_error).status == 0;
}

// Header entries go out as they stand in the table.
bool write_alias_index(std::string_view dos_path, const AliasIndex& index) {
  return write_array_image(dos_path, index.data());
}

bool write_rlc_table(std::string_view dos_path, const RlcTable& table) {
  return write_array_image(dos_path, table.data());
}

bool write_parameter_file(std::string_view dos_path, const ParameterFile& file) {
  return write_array_image(dos_path, file.data());
}

// Unlike the three writers above, this one passes on plain text lines, not an array image.
bool write_user_function_file(std::string_view dos_path, std::span<const std::string> lines) {
  return platform::write_binary_file(dos_path, build_user_function_file(lines));
}

}  // namespace qlx::formats

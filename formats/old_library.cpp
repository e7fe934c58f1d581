/*
 * Gives access to an old library held as one flat byte buffer: nothing is parsed into objects, and
 * the accessors compute a byte offset from section, record and parameter numbers. Loading swaps in
 * a whole new buffer taken from an array image, and building wraps a prefix of the buffer into
 * such an image again. The offset functions check nothing, so the index checks must come first.
 * The fixed text of a new user function file stands apart from this.
 */
#include "formats/old_library.h"

#include <algorithm>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "platform/files.h"

namespace qlx::formats {
namespace {

// The section is tested before the table is indexed with it. Section 4 has 50 records, so record
// 49 passes and 50 does not.
bool valid_record(int section, int record) {
  return section >= 0 && section < kOldSections && record >= 0 &&
         record < kOldSectionTable[section].records;
}

// Without the upper bound, parameter 11 of section 0, record 0 would land on byte 7360 + 88 =
// 7448, the first pair of record 1.
bool valid_parameter(int section, int record, int parameter) {
  return valid_record(section, record) && parameter >= 0 &&
         parameter < kOldSectionTable[section].parameters;
}

}  // namespace

std::string old_record_name(const OldLibrary& lib, int section, int record) {
  if (!valid_record(section, record)) return {};
  return get_text(lib.bytes, old_name_offset(section, record), kOldNameSlotWidth);
}

OldParameterPair old_parameter(const OldLibrary& lib, int section, int record, int parameter) {
  if (!valid_parameter(section, record, parameter)) return {};
  // Section 1, record 2, parameter 3 gives 16160 + 8 * (2 * 10 + 3) = 16344.
  std::size_t off = old_parameter_offset(section, record, parameter);
  return {get_f32(lib.bytes, off), get_f32(lib.bytes, off + 4)};
}

OldRlcEntry old_rlc_entry(const OldLibrary& lib, int entry) {
  if (entry < 0 || static_cast<std::size_t>(entry) >= kOldRlcEntries) return {};
  std::size_t off = kOldRlcEntrySize * static_cast<std::size_t>(entry);
  return {get_text(lib.bytes, off + kOldRlcNameOffset, kOldRlcNameWidth),
          get_text(lib.bytes, off + kOldRlcValueOffset, kOldRlcValueWidth)};
}

void set_old_record_name(OldLibrary& lib, int section, int record, std::string_view name) {
  if (!valid_record(section, record)) return;
  put_text(lib.bytes, old_name_offset(section, record), kOldNameSlotWidth, name, '\0');
}

void set_old_parameter(OldLibrary& lib, int section, int record, int parameter,
                       OldParameterPair pair) {
  if (!valid_parameter(section, record, parameter)) return;
  std::size_t off = old_parameter_offset(section, record, parameter);
  put_f32(lib.bytes, off, pair.value);
  put_f32(lib.bytes, off + 4, pair.second);
}

void set_old_rlc_entry(OldLibrary& lib, int entry, std::string_view name,
                       std::string_view value) {
  if (entry < 0 || static_cast<std::size_t>(entry) >= kOldRlcEntries) return;
  // The last entry, 79, starts at 32 * 79 = 2528 and ends at 2559, just before the name slots.
  std::size_t off = kOldRlcEntrySize * static_cast<std::size_t>(entry);
  put_text(lib.bytes, off + kOldRlcNameOffset, kOldRlcNameWidth, name, '\0');
  put_text(lib.bytes, off + kOldRlcValueOffset, kOldRlcValueWidth, value, '\0');
}

OldLibraryLoad load_old_library_bytes(std::span<const std::uint8_t> file, OldLibrary& lib) {
  auto header = read_array_image_header(file);
  if (!header) return OldLibraryLoad::kTooShort;
  std::size_t length = header->length;
  // The test uses the uncut length: a header that gives 65000 needs all those bytes in the file,
  // though only 60164 are kept.
  if (file.size() < kArrayImageHeaderSize + length) return OldLibraryLoad::kTooShort;
  // The buffer holds 60164 bytes; a longer payload is cut to it.
  std::size_t copied = std::min(length, kOldLibraryBytes);
  // Always full size, so a short payload leaves zeros at the end and the accessors' offsets stay
  // inside the buffer.
  std::vector<std::uint8_t> fresh(kOldLibraryBytes, 0);
  std::copy_n(file.begin() + kArrayImageHeaderSize, copied, fresh.begin());
  lib.bytes = std::move(fresh);
  return OldLibraryLoad::kLoaded;
}

OldLibraryLoad load_old_library(std::string_view dos_path, OldLibrary& lib) {
  auto bytes = platform::read_binary_file(dos_path);
  if (!bytes) return OldLibraryLoad::kNotFound;
  return load_old_library_bytes(*bytes, lib);
}

std::vector<std::uint8_t> build_old_library_image(const OldLibrary& lib, std::size_t length) {
  // The span is built from a bare pointer and count, so the length must not exceed the buffer.
  length = std::min(length, lib.bytes.size());
  return build_array_image(std::span<const std::uint8_t>(lib.bytes.data(), length));
}

const std::vector<std::string>& default_user_function_lines() {
  // 0x14 is the byte the expressions use for the constant pi.
  static const std::string pi = "\x14";
  // Built on the first call and kept, so the returned reference stays valid. The empty F7 to F10
  // bring the six defined functions up to the count of 10.
  static const std::vector<std::string> lines = {
      "1",
      "10",
      "FUN=SIN(6.28*5E7*T)*(4*(1-2E6*T)+2*SIN(2*" + pi +
          "*1E7*T)*(T>=3E-7 AND T<= 7E-7)+2*(T>=1E-7 AND T<= 2E-7 OR T>= 8E-7 AND T<=9E-7))",
      "B=5*(T>=1E-8 AND T<=6E-8)-5*(T>=1E-7 AND T<=1.2E-7)",
      "DECAYSIN=5*EXP(-T/5E-7)*SIN(2*" + pi + "*5E6*T)",
      "MOD1=5*SIN(2*" + pi + "*1E6*T)*SIN(2*" + pi + "*2E7*T)*EXP(-T/1E-6)",
      "FM=5*SIN(2*" + pi + "*1E6*T*(1+T/1E-7))",
      "MOD2=5*SIN(2*" + pi + "*1E6*T)*SIN(2*" + pi +
          "*2E7*T)*EXP(-T/1E-6)*(T>5E-7 AND T <2E-6 OR T>2.5E-6)",
      "F7=",
      "F8=",
      "F9=",
      "F10=",
  };
  return lines;
}

}  // namespace qlx::formats

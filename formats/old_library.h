// The old library file LIBRARY.name, which lombarix converts and nuvotrex reads for
// value aliases and transformer values. It is an array image whose payload loads into a
// buffer of 15041 single-precision values (60164 bytes): the old RLC part (80 entries
// of a 16-byte name and a 16-byte value text), 600 name slots of 8 bytes and the
// parameter pairs (value, second value) of the eight old sections.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlx::formats {

inline constexpr std::size_t kOldLibraryValues = 15041;
inline constexpr std::size_t kOldLibraryBytes = 4 * kOldLibraryValues;  // 60164
inline constexpr std::size_t kOldLibraryUsedBytes = 60160;               // bytes 0..60159

inline constexpr std::size_t kOldRlcEntries = 80;
inline constexpr std::size_t kOldRlcEntrySize = 32;
inline constexpr std::size_t kOldRlcNameOffset = 0, kOldRlcNameWidth = 16;
inline constexpr std::size_t kOldRlcValueOffset = 16, kOldRlcValueWidth = 16;
inline constexpr std::size_t kOldNameSlotsOffset = 2560;
inline constexpr std::size_t kOldNameSlotWidth = 8;
inline constexpr std::size_t kOldParametersOffset = 7360;
inline constexpr std::size_t kOldPairSize = 8;  // two floats: value, second value

inline constexpr int kOldSections = 8;
inline constexpr int kTransformerSection = 6;
// Parameters of the transformer section.
inline constexpr int kTransformerInductance = 0, kTransformerTurnsRatio = 1,
                     kTransformerCoupling = 2;

struct OldSection {
  int records;
  int parameters;
  std::size_t first_name_byte;       // of record 0's name slot
  std::size_t first_parameter_byte;  // of record 0's first pair
  int model_kind;                    // the new kind it becomes, or -1 (transformers)
};

// Each section's name slots follow the previous section's; so do its parameter pairs
// (records x parameters pairs of 8 bytes).
inline constexpr std::array<OldSection, kOldSections> kOldSectionTable = {{
    {100, 11, 2560, 7360, 0},
    {100, 10, 3360, 16160, 1},
    {100, 18, 4160, 24160, 2},
    {100, 13, 4960, 38560, 3},
    {50, 7, 5760, 48960, 5},
    {50, 8, 6160, 51760, 6},
    {50, 4, 6560, 54960, -1},
    {50, 9, 6960, 56560, 7},
}};

inline constexpr std::size_t old_name_offset(int section, int record) {
  return kOldSectionTable[section].first_name_byte + kOldNameSlotWidth * record;
}
inline constexpr std::size_t old_parameter_offset(int section, int record, int parameter) {
  return kOldSectionTable[section].first_parameter_byte +
         kOldPairSize * static_cast<std::size_t>(record * kOldSectionTable[section].parameters +
                                                 parameter);
}

struct OldParameterPair {
  float value = 0.0f;
  float second = 0.0f;
};

struct OldRlcEntry {
  std::string name;   // up to the first zero byte, at most 16 characters
  std::string value;  // up to the first zero byte, at most 16 characters
};

// The old library buffer, zero-filled when made.
struct OldLibrary {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kOldLibraryBytes, 0);
  std::span<std::uint8_t> data() { return bytes; }
  std::span<const std::uint8_t> data() const { return bytes; }
};

// Readers. Out-of-range section, record, parameter or entry numbers give empty texts
// and zero values.
std::string old_record_name(const OldLibrary& lib, int section, int record);
OldParameterPair old_parameter(const OldLibrary& lib, int section, int record, int parameter);
OldRlcEntry old_rlc_entry(const OldLibrary& lib, int entry);

// Writers (for building old libraries in tests and qlxtool); texts are zero-padded and
// cut to their slot.
void set_old_record_name(OldLibrary& lib, int section, int record, std::string_view name);
void set_old_parameter(OldLibrary& lib, int section, int record, int parameter,
                       OldParameterPair pair);
void set_old_rlc_entry(OldLibrary& lib, int entry, std::string_view name,
                       std::string_view value);

enum class OldLibraryLoad {
  kLoaded,
  kNotFound,    // the file cannot be found, opened or read
  kTooShort,    // fewer bytes than the 7 header bytes plus the header's length word
};

// Loads the file's payload, as many bytes as the header's length word gives, into a
// fresh zero-filled buffer from its first byte. The header's first byte and its segment
// and offset words are not examined. A length word larger than the buffer is cut to it.
// On failure `lib` is left as it was.
OldLibraryLoad load_old_library_bytes(std::span<const std::uint8_t> file, OldLibrary& lib);
OldLibraryLoad load_old_library(std::string_view dos_path, OldLibrary& lib);

// The file of an old library: array image whose payload is the first `length` bytes of
// the buffer (the whole buffer by default), with that length in its header.
std::vector<std::uint8_t> build_old_library_image(const OldLibrary& lib,
                                                  std::size_t length = kOldLibraryBytes);

// ---- Default user functions ---------------------------------------------------------

// The lines lombarix writes into every new user function file, in order: "1", the
// count "10" and the ten functions (0x14 inside them stands for pi).
const std::vector<std::string>& default_user_function_lines();

}  // namespace qlx::formats

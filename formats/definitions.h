// The component definitions file COMPEDIT.QLX: an array image whose payload is a run
// of little-endian 16-bit words listing the component kinds that circuit files use.
//
//   W(0)            not used
//   W(1)            NT, the number of kinds (0..75); kinds are numbered 1..NT
//   W(2) on         NT kind records of 18 words, kind 1 first
//   next word       not used
//   next 77 words   the shape pin table PB(0..76): shape g owns the pin slots
//                   PB(g) .. PB(g+1)-1
//   next 2*PB(76)   the pin offsets, one (dx, dy) pair per pin slot, in drawing units
//
// Kind record: word 0 shape index, 1 element class, 2..5 four values no reader uses,
// 6..13 the kind name (16 characters, blank padded), 14..17 the pin order string
// (8 characters: character k is the 1-based pin that takes SPICE position k).
// Texts hold two characters per word, the first in the low byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::formats {

inline constexpr std::string_view kDefinitionsFileName = "COMPEDIT.QLX";
inline constexpr std::size_t kDefinitionsWords = 2448;  // the loader's block
inline constexpr int kMaxKinds = 75;
inline constexpr int kShapePinEntries = 77;             // PB(0..76)
inline constexpr int kMaxShape = kShapePinEntries - 2;  // shapes 0..75
inline constexpr int kMaxShapePins = 8;                 // the pin rows of a component

// Word positions of the layout.
inline constexpr std::size_t kKindCountWord = 1;
inline constexpr std::size_t kFirstKindWord = 2;
inline constexpr std::size_t kKindRecordWords = 18;
inline constexpr std::size_t kKindShapeWord = 0;
inline constexpr std::size_t kKindClassWord = 1;
inline constexpr std::size_t kKindUnusedWord = 2;
inline constexpr std::size_t kKindUnusedCount = 4;
inline constexpr std::size_t kKindNameWord = 6;
inline constexpr std::size_t kKindNameChars = 16;
inline constexpr std::size_t kKindPinOrderWord = 14;
inline constexpr std::size_t kPinOrderChars = 8;

// The word where the shape pin table starts, after NT kind records and one unused word.
constexpr std::size_t shape_pin_table_word(int kind_count) {
  return kFirstKindWord + kKindRecordWords * static_cast<std::size_t>(kind_count) + 1;
}
constexpr std::size_t pin_offsets_word(int kind_count) {
  return shape_pin_table_word(kind_count) + kShapePinEntries;
}

struct ComponentKind {
  std::string name;  // trailing blanks removed
  std::int16_t shape = 0;
  std::int16_t element_class = 0;
  std::array<std::int16_t, kKindUnusedCount> unused{};  // kept for the text form
  std::string pin_order;  // as stored (up to 8 characters, cut at a zero byte)
};

struct PinOffset {
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  bool operator==(const PinOffset&) const = default;
};

// Pin slots first .. first+count-1 of the pin offsets; pin k of the shape is slot
// first + k.
struct PinRange {
  int first = 0;
  int count = 0;
};

struct ComponentDefinitions {
  // Index 0 is kind 0: never loaded, empty name, class 0. Kinds 1..NT follow.
  std::vector<ComponentKind> kinds = std::vector<ComponentKind>(1);
  std::array<std::int16_t, kShapePinEntries> shape_pin_table{};
  // One pair per pin slot 0..PB(76)-1, as far as the payload holds them.
  std::vector<PinOffset> pin_offsets;

  int kind_count() const { return static_cast<int>(kinds.size()) - 1; }
  // Kind k, or nullptr outside 0..NT.
  const ComponentKind* kind(int k) const;
  // The lookups of the readers; a kind outside 0..NT reads as kind 0.
  std::string_view kind_name(int k) const;
  int element_class(int k) const;
  int shape_index(int k) const;
  std::string_view pin_order(int k) const;
  // The pin order string read: entry k is the 0-based pin that takes SPICE position k,
  // -1 where the character is not a digit 1..8 or the string is shorter.
  std::array<int, kPinOrderChars> spice_pins(int k) const;

  // The pin slots of shape g: PB(g) .. PB(g+1)-1. A shape outside 0..75, a range that
  // runs backwards or starts below 0 has no pins; a longer range than a component's 8
  // pin rows is cut to 8.
  PinRange shape_pins(int g) const;
  PinRange kind_pins(int k) const { return shape_pins(shape_index(k)); }
  // The offset of a pin slot; (0, 0) for a slot the file does not hold.
  PinOffset pin_offset(int slot) const;

  // The converter's lookups. By name: the last kind 1..NT whose name equals the text
  // (an empty text matches nothing). By class: the first kind 1..NT of that element
  // class. Empty when there is none.
  std::optional<int> find_kind_by_name(std::string_view name) const;
  // The exporter's and the drawing's lookup by name: the first kind 1..NT (at most
  // kMaxKinds) whose name equals the text; 0 when none.
  int first_kind_named(std::string_view name) const;
  std::optional<int> find_kind_by_class(int element_class) const;
};

enum class DefinitionsStatus {
  kOk,
  kMissing,       // cannot be opened or read: flag kIoError, report name = the path
  kBadKindCount,  // W(1) below 0 or above 75
};

struct DefinitionsDecode {
  DefinitionsStatus status = DefinitionsStatus::kOk;
  std::string error;  // what is wrong when status is not kOk
  ComponentDefinitions definitions;
};

// Decodes a payload (words beyond its end read as 0).
DefinitionsDecode decode_definitions(std::span<const std::uint8_t> payload);

struct DefinitionsLoad {
  DefinitionsStatus status = DefinitionsStatus::kOk;
  std::string path;   // "<dir>COMPEDIT.QLX": the report file name on failure
  std::string error;  // what is wrong when status is not kOk
  ComponentDefinitions definitions;
};

// definitions directory (a verbatim prefix) + "COMPEDIT.QLX".
std::string definitions_path(std::string_view definitions_directory);

// Loads the file into a zero-filled block of 2448 words (a longer payload is cut to
// the block) and decodes it. Clears io_error; sets it to console::kIoError when the
// file is missing or unreadable or its kind count is out of range.
DefinitionsLoad load_definitions(std::string_view definitions_directory, std::int16_t& io_error);

}  // namespace qlx::formats

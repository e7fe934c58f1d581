/*
 * Turns a block of 16-bit words into component kinds, shape pin ranges and pin offsets, and
 * answers lookups on them. Loading reads the file into a block and hands its bytes to the decoder,
 * which checks the kind count first, since the places of the later tables depend on it. Kinds are
 * numbered from 1, with entry 0 left at its defaults. Lookups by kind number, shape or slot accept
 * numbers out of range and answer with defaults.
 */
#include "formats/definitions.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/file_slots.h"
#include "console/resizable_array.h"
#include "console/text.h"
#include "formats/array_image.h"
#include "formats/bytes.h"

namespace qlx::formats {

namespace {

// `w` counts words, not bytes: word 3 starts at byte 6.
std::int16_t word(std::span<const std::uint8_t> payload, std::size_t w) {
  return get_i16(payload, 2 * w);
}

// One static object, so that references and name views taken from it stay valid after the call.
const ComponentKind& kind_zero() {
  static const ComponentKind k;
  return k;
}

}  // namespace

// Number 0 passes the check when the list is not empty and yields the filler entry; only numbers
// outside the list give null.
const ComponentKind* ComponentDefinitions::kind(int k) const {
  if (k < 0 || k >= static_cast<int>(kinds.size())) return nullptr;
  return &kinds[static_cast<std::size_t>(k)];
}

static const ComponentKind& kind_or_zero(const ComponentDefinitions& d, int k) {
  const ComponentKind* p = d.kind(k);
  return p != nullptr ? *p : kind_zero();
}

std::string_view ComponentDefinitions::kind_name(int k) const { return kind_or_zero(*this, k).name; }
int ComponentDefinitions::element_class(int k) const {
  return kind_or_zero(*this, k).element_class;
}
int ComponentDefinitions::shape_index(int k) const { return kind_or_zero(*this, k).shape; }
std::string_view ComponentDefinitions::pin_order(int k) const {
  return kind_or_zero(*this, k).pin_order;
}

// The character at position i gives the 0-based pin for place i: a text starting "31" gives 2,
// then 0. Places past the text, or holding anything but 1 to 8, stay -1.
std::array<int, kPinOrderChars> ComponentDefinitions::spice_pins(int k) const {
  std::array<int, kPinOrderChars> pins;
  pins.fill(-1);
  std::string_view text = pin_order(k);
  for (std::size_t i = 0; i < pins.size() && i < text.size(); ++i) {
    if (text[i] >= '1' && text[i] <= '8') pins[i] = text[i] - '1';
  }
  return pins;
}

// A shape's pins run from its own table entry up to the next shape's: entries 5 and 8 give first
// slot 5 and a count of 3, before the cap at kMaxShapePins. A negative start or an end not past
// the start gives a count of 0.
PinRange ComponentDefinitions::shape_pins(int g) const {
  if (g < 0 || g > kMaxShape) return {};
  int first = shape_pin_table[static_cast<std::size_t>(g)];
  int end = shape_pin_table[static_cast<std::size_t>(g) + 1];
  if (first < 0 || end <= first) return {first < 0 ? 0 : first, 0};
  return {first, std::min(end - first, kMaxShapePins)};
}

PinOffset ComponentDefinitions::pin_offset(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= pin_offsets.size()) return {};
  return pin_offsets[static_cast<std::size_t>(slot)];
}

// The search runs to the end, so among kinds of the same name the last one wins.
std::optional<int> ComponentDefinitions::find_kind_by_name(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  std::optional<int> found;
  for (int k = 1; k <= kind_count(); ++k) {
    if (kinds[static_cast<std::size_t>(k)].name == name) found = k;
  }
  return found;
}

// Unlike find_kind_by_name, the lowest number wins, 0 means not found, and an empty name can match
// a kind whose name is empty.
int ComponentDefinitions::first_kind_named(std::string_view name) const {
  for (int k = 1; k <= kind_count() && k <= kMaxKinds; ++k) {
    if (kind_name(k) == name) return k;
  }
  return 0;
}

// The first match wins; starting at 1 keeps the defaults of entry 0 from matching.
std::optional<int> ComponentDefinitions::find_kind_by_class(int element_class) const {
  for (int k = 1; k <= kind_count(); ++k) {
    if (kinds[static_cast<std::size_t>(k)].element_class == element_class) return k;
  }
  return std::nullopt;
}

DefinitionsDecode decode_definitions(std::span<const std::uint8_t> payload) {
  DefinitionsDecode result;
  const int nt = word(payload, kKindCountWord);
  // Checked before the count sizes the list or places a table; a refused count leaves the
  // definitions empty.
  if (nt < 0 || nt > kMaxKinds) {
    result.status = DefinitionsStatus::kBadKindCount;
    result.error = fmt::format("{} component kinds (0..{} allowed)", nt, kMaxKinds);
    return result;
  }
  ComponentDefinitions& d = result.definitions;
  d.kinds.resize(static_cast<std::size_t>(nt) + 1);
  std::size_t p = kFirstKindWord;
  for (int i = 1; i <= nt; ++i, p += kKindRecordWords) {
    ComponentKind& k = d.kinds[static_cast<std::size_t>(i)];
    k.shape = word(payload, p + kKindShapeWord);
    k.element_class = word(payload, p + kKindClassWord);
    for (std::size_t u = 0; u < kKindUnusedCount; ++u) {
      k.unused[u] = word(payload, p + kKindUnusedWord + u);
    }
    // Padding is trimmed so that names compare equal to unpadded ones; the pin order below stays
    // untrimmed, as its characters count by position.
    k.name = console::trim_trailing(get_text(payload, 2 * (p + kKindNameWord), kKindNameChars));
    k.pin_order = get_text(payload, 2 * (p + kKindPinOrderWord), kPinOrderChars);
  }
  const std::size_t pb = shape_pin_table_word(nt);
  for (int g = 0; g < kShapePinEntries; ++g) {
    d.shape_pin_table[static_cast<std::size_t>(g)] = word(payload, pb + static_cast<std::size_t>(g));
  }
  // The pin offsets the payload holds, never more than PB(76) pairs.
  const std::size_t first = pin_offsets_word(nt);
  const std::size_t words = payload.size() / 2;
  // The comparison keeps the unsigned subtraction from wrapping when the payload ends before the
  // offsets. Seven words left hold 3 pairs; the odd word is dropped.
  const std::size_t held = words > first ? (words - first) / 2 : 0;
  const int claimed = d.shape_pin_table[kShapePinEntries - 1];
  // A negative claim counts as 0. Slots claimed but not held are not stored, and pin_offset
  // answers them with a default offset.
  const std::size_t slots = claimed > 0 ? std::min(held, static_cast<std::size_t>(claimed)) : 0;
  d.pin_offsets.resize(slots);
  for (std::size_t s = 0; s < slots; ++s) {
    d.pin_offsets[s] = {word(payload, first + 2 * s), word(payload, first + 2 * s + 1)};
  }
  return result;
}

// The two parts are joined as they are, with no separator put between them.
std::string definitions_path(std::string_view definitions_directory) {
  return std::string(definitions_directory) + std::string(kDefinitionsFileName);
}

DefinitionsLoad load_definitions(std::string_view definitions_directory, std::int16_t& io_error) {
  DefinitionsLoad result;
  result.path = definitions_path(definitions_directory);
  console::Array1D<std::int16_t> block;
  block.create(kDefinitionsWords);
  LoadResult loaded = load_array_image(result.path, block.bytes(), io_error);
  if (loaded.status != 0) {
    result.status = DefinitionsStatus::kMissing;
    result.error = "cannot be opened or read";
    return result;
  }
  // The block's bytes in memory order are the file's bytes, so the words decode the
  // same on any host.
  DefinitionsDecode decoded = decode_definitions(block.bytes());
  // Freed only after decoding, which reads straight from the block's bytes.
  block.free();
  result.status = decoded.status;
  result.error = decoded.error;
  result.definitions = std::move(decoded.definitions);
  // The read itself succeeded here, so a refused content is also reported through `io_error` for
  // callers that test only that.
  if (result.status != DefinitionsStatus::kOk) io_error = console::kIoError;
  return result;
}

}  // namespace qlx::formats

// Hash tables of names looked up by std::string_view as well as by std::string, without
// a string made for the name sought.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qlx::console {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

template <typename Value>
using NameTable = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// A name of at most 16 bytes as two little-endian words, zero bytes after its end:
// two names are equal when their words and sizes are. Read with a few overlapping
// loads, none outside the name.
struct PackedName {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};
inline constexpr std::size_t kPackedNameBytes = 16;
// The overlapping loads below put each byte where a copy would only on a little-endian
// machine.
static_assert(std::endian::native == std::endian::little, "packed names assume a little-endian machine");

namespace packed_detail {

// Non-zero exactly when some byte of the word is zero: the lowest byte it marks (with
// 0x80) is the first zero byte; a byte above it may be marked without being zero.
inline std::uint64_t zero_bytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  return (word - kOnes) & ~word & (kOnes * 0x80u);
}

inline std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint64_t load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// The first `size` bytes (1..8) of p as a word, zeros after them. The two loads overlap
// where size is not 4 or 8; the bytes they share are the same, so or-ing them is exact.
inline std::uint64_t load_up_to_8(const char* p, std::size_t size) {
  if (size >= 4) {
    if (size == 8) return load8(p);
    return load4(p) | (load4(p + size - 4) << (8 * (size - 4)));
  }
  const auto byte = [&](std::size_t k) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[k])); };
  return byte(0) | (byte(size / 2) << (8 * (size / 2))) | (byte(size - 1) << (8 * (size - 1)));
}

}  // namespace packed_detail

// Whether the n bytes at a and b are the same, a word at a time (the last word of a
// key of 8 bytes or more overlaps the one before it), without a call: for the short
// texts of names and keys.
inline bool same_key_bytes(const char* a, const char* b, std::size_t n) {
  using packed_detail::load4;
  using packed_detail::load8;
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8) {
      if (load8(a + k) != load8(b + k)) return false;
    }
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n == 0) return true;
  // One to three bytes: the first, the middle and the last one between them cover
  // every byte.
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

// Whether two short texts (names, keys) are the same.
inline bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_key_bytes(a.data(), b.data(), a.size());
}

// The name (at most kPackedNameBytes bytes) packed; the empty name packs to zeros.
inline PackedName pack_name(std::string_view name) {
  PackedName packed;
  const std::size_t size = name.size();
  if (size == 0) return packed;
  if (size <= 8) {
    packed.low = packed_detail::load_up_to_8(name.data(), size);
  } else {
    packed.low = packed_detail::load8(name.data());
    packed.high = packed_detail::load_up_to_8(name.data() + 8, size - 8);
  }
  return packed;
}

// The word with every byte a..z made A..Z (ASCII only, as platform::upper_char), eight
// bytes at a time; other bytes, those of 0x80 and above too, stay as they are.
inline std::uint64_t upper_word(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  // Each byte's low seven bits plus a bias sets its high bit when the byte is at least
  // 'a', or above 'z'; no sum carries into the next byte (at most 0x7F + 0x1F).
  const std::uint64_t seven = word & ~kHigh;
  const std::uint64_t at_least_a = seven + (0x80 - 'a') * kOnes;
  const std::uint64_t above_z = seven + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower = at_least_a & ~above_z & ~word & kHigh;
  return word - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

// A hash of a packed name and its size, its high bits mixed from every byte.
inline std::uint64_t packed_name_hash(const PackedName& name, std::size_t size) {
  std::uint64_t hash = (name.low * 0x9E3779B97F4A7C15ull) ^ (name.high * 0xC2B2AE3D27D4EB4Full) ^ size;
  hash ^= hash >> 29;
  return hash * 0xBF58476D1CE4E5B9ull;
}

// Short names (the library tables' and the old library's: at most 16 bytes) with the
// first entry of each, in an open-addressing table of names packed into two words: a
// lookup hashes and compares numbers, with no string made or hashed byte by byte. A
// longer name, or one past the table's room, is kept in a list beside it.
class NameIndex {
 public:
  // Adds the name unless it is already there (the first entry wins); an empty name is
  // not added.
  void add(std::string_view name, int entry);
  // The entry of the name, or -1. Inlined: the library's lookups make one per element.
  int find(std::string_view name) const {
    if (name.empty()) return -1;
    if (name.size() <= kPackedBytes) {
      const PackedName packed = pack_name(name);
      const Slot& slot = slots_[slot_of(packed.low, packed.high, name.size())];
      if (slot.entry >= 0) return slot.entry;
      if (long_names_.empty()) return -1;
    }
    return find_long(name);
  }
  void clear();

 private:
  static constexpr std::size_t kPackedBytes = kPackedNameBytes;
  static constexpr std::size_t kSlots = 128;
  struct Slot {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::int32_t entry = -1;  // -1: an empty slot
    std::uint32_t size = 0;
  };
  // The slot holding the name, or the empty one where it would go.
  std::size_t slot_of(std::uint64_t low, std::uint64_t high, std::size_t size) const {
    const std::uint64_t hash = packed_name_hash({low, high}, size);
    std::size_t at = static_cast<std::size_t>(hash >> 57);  // 7 bits: kSlots is 128
    while (slots_[at].entry >= 0 &&
           !(slots_[at].low == low && slots_[at].high == high && slots_[at].size == size))
      at = (at + 1) % kSlots;
    return at;
  }
  // The entry of a name kept in the list beside the table; -1 for none.
  int find_long(std::string_view name) const;

  std::array<Slot, kSlots> slots_{};
  std::size_t used_ = 0;
  std::vector<std::pair<std::string, int>> long_names_;
};

}  // namespace qlx::console

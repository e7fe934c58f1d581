// Hash tables of names looked up by std::string_view as well as by std::string, without
// a string made for the name sought.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// Short names (the library tables' and the old library's: at most 16 bytes) with the
// first entry of each, in an open-addressing table of names packed into two words: a
// lookup hashes and compares numbers, with no string made or hashed byte by byte. A
// longer name, or one past the table's room, is kept in a list beside it.
class NameIndex {
 public:
  // Adds the name unless it is already there (the first entry wins); an empty name is
  // not added.
  void add(std::string_view name, int entry);
  // The entry of the name, or -1.
  int find(std::string_view name) const;
  void clear();

 private:
  static constexpr std::size_t kPackedBytes = 16;
  static constexpr std::size_t kSlots = 128;
  struct Slot {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::int32_t entry = -1;  // -1: an empty slot
    std::uint32_t size = 0;
  };
  // The slot holding the name, or the empty one where it would go.
  std::size_t slot_of(std::uint64_t low, std::uint64_t high, std::size_t size) const;

  std::array<Slot, kSlots> slots_{};
  std::size_t used_ = 0;
  std::vector<std::pair<std::string, int>> long_names_;
};

}  // namespace qlx::console

// An index of short byte keys (a model's packed numbers and names, a card's key, an
// op-amp's values and name), each with a number: an open-addressing table of one array
// of slots, the keys side by side in one buffer. A lookup hashes the key eight bytes at
// a time and compares the stored hash before any byte; there is no node or string per
// key, so a lookup touches one slot and one stretch of the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/name_table.h"

namespace qlx::exporter {

// Whether the n bytes at a and b are the same (console::same_bytes).
inline bool same_key_bytes(const char* a, const char* b, std::size_t n) { return console::same_bytes(a, b, n); }

// Whether two short texts (names, keys) are the same.
inline bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_key_bytes(a.data(), b.data(), a.size());
}

class KeyIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // The number of the key, or kNone.
  std::uint32_t find(std::string_view key) const;
  // The number of the key; a key not there yet is added with `number` (not kNone). The
  // reference stays valid until the next add.
  std::uint32_t& find_or_add(std::string_view key, std::uint32_t number);
  std::size_t size() const { return used_; }
  void clear();

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;  // of the key in keys_
    std::uint32_t size = 0;
    std::uint32_t number = kNone;  // kNone: an empty slot
  };
  // The slot of the key, or the empty one where it would go; slots_ is not empty.
  std::size_t slot_of(std::string_view key, std::uint64_t hash) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::string keys_;
  std::size_t used_ = 0;
};

// The same for keys that are one 64-bit number (a model's packed library, kind, record
// and type letter): the slot holds the key itself.
class NumberIndex {
 public:
  static constexpr std::uint32_t kNone = KeyIndex::kNone;

  std::uint32_t find(std::uint64_t key) const;
  std::uint32_t& find_or_add(std::uint64_t key, std::uint32_t number);
  std::size_t size() const { return used_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t number = kNone;  // kNone: an empty slot
  };
  std::size_t slot_of(std::uint64_t key) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t used_ = 0;
};

// The hash KeyIndex keeps of a key.
std::uint64_t key_hash(std::string_view key);

}  // namespace qlx::exporter

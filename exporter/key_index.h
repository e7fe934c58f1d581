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

using console::same_key;
using console::same_key_bytes;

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
  std::size_t mask_ = 0;     // slots_.size() - 1 once there are slots, kept for the probes
  std::string keys_;
  std::size_t used_ = 0;
};

// The same for keys that are one 64-bit number (a model's packed library, kind, record
// and type letter, a node pair): the slot holds the key itself. Each slot carries the
// number of the clear it was filled after, so clearing touches no slot.
class NumberIndex {
 public:
  static constexpr std::uint32_t kNone = KeyIndex::kNone;

  std::uint32_t find(std::uint64_t key) const {
    if (used_ == 0) return kNone;
    const Slot& slot = slots_[slot_of(key)];
    return slot.round == round_ ? slot.number : kNone;
  }
  std::uint32_t& find_or_add(std::uint64_t key, std::uint32_t number) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[slot_of(key)];
    if (slot.round != round_) {
      slot = {key, number, round_};
      ++used_;
    }
    return slot.number;
  }
  std::size_t size() const { return used_; }
  // Empties the index, keeping its slots' memory.
  void clear();

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t number = kNone;
    std::uint32_t round = 0;  // the clear the slot was filled after; another's is empty
  };
  // The slot holding the key, or the empty one where it would go; slots_ is not empty.
  std::size_t slot_of(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    for (std::size_t s = static_cast<std::size_t>(h ^ (h >> 32)) & mask;; s = (s + 1) & mask) {
      const Slot& slot = slots_[s];
      if (slot.round != round_ || slot.key == key) return s;
    }
  }
  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t used_ = 0;
  std::uint32_t round_ = 1;
};

// The hash KeyIndex keeps of a key.
std::uint64_t key_hash(std::string_view key);

}  // namespace qlx::exporter

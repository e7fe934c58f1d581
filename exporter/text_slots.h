// An open-addressing index of entry numbers by text, for the tables of one element
// walk: the owner keeps the texts (an entry number gives its text through a callback)
// and the index keeps only the numbers, so adding an entry allocates nothing once the
// slots have grown to the size of a circuit. Clearing keeps the slots' memory. Beside
// it, the same kind of index by a number that is its own key (KeySlots).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qlx::exporter {

// FNV-1a: the hash of no bytes, and the hash with one more byte.
inline constexpr std::uint64_t kEmptyTextHash = 14695981039346656037ull;
inline std::uint64_t text_hash_step(std::uint64_t hash, char ch) {
  return (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
}

// FNV-1a over the bytes of a text, each byte passed through `fold` first.
template <class Fold>
std::uint64_t text_hash(std::string_view text, Fold fold) {
  std::uint64_t hash = kEmptyTextHash;
  for (char ch : text) hash = text_hash_step(hash, fold(ch));
  return hash;
}

class TextSlots {
 public:
  void clear() {
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    used_ = 0;
  }

  // The entry whose text `same(entry)` accepts among those of the text's hash; -1 for
  // none.
  template <class Same>
  int find(std::uint64_t hash, Same same) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = hash & mask(); slots_[at].entry != kEmpty.entry; at = (at + 1) & mask()) {
      if (slots_[at].hash == hash && same(slots_[at].entry)) return slots_[at].entry;
    }
    return -1;
  }

  // Adds an entry of a text that find did not find.
  void insert(std::uint64_t hash, int entry) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place(hash, entry);
    ++used_;
  }

 private:
  struct Slot {
    std::uint64_t hash;
    int entry;
  };
  static constexpr Slot kEmpty{0, -1};

  std::size_t mask() const { return slots_.size() - 1; }

  void place(std::uint64_t hash, int entry) {
    std::size_t at = hash & mask();
    while (slots_[at].entry != kEmpty.entry) at = (at + 1) & mask();
    slots_[at] = {hash, entry};
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 64), kEmpty);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.entry != kEmpty.entry) place(slot.hash, slot.entry);
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// An open-addressing index of entry numbers by a 64-bit key that is its own identity
// (a node pair, say): one probe both finds a key and adds it. Each slot carries the
// number of the clear it was filled after, so clearing touches no slot.
class KeySlots {
 public:
  void clear() {
    used_ = 0;
    // The numbers wrap only after 4 billion clears; the slots are then emptied for real.
    if (++round_ == 0) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      round_ = 1;
    }
  }

  // The entry of the key; -1 for none. `hash` spreads the key over the slots.
  int find(std::uint64_t key, std::uint64_t hash) const {
    if (slots_.empty()) return -1;
    const Slot& slot = slots_[slot_of(key, hash)];
    return slot.round == round_ ? slot.entry : -1;
  }

  // The entry of the key when it has one; else gives it `entry` and returns -1.
  int find_or_add(std::uint64_t key, std::uint64_t hash, int entry) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[slot_of(key, hash)];
    if (slot.round == round_) return slot.entry;
    slot = {key, hash, entry, round_};
    ++used_;
    return -1;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint64_t hash = 0;
    int entry = -1;
    std::uint32_t round = 0;  // the clear the slot was filled after; another's is empty
  };

  // The slot holding the key, or the empty one where it would go.
  std::size_t slot_of(std::uint64_t key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at].round == round_ && slots_[at].key != key) at = (at + 1) & mask;
    return at;
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 64));
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.round == round_) slots_[slot_of(slot.key, slot.hash)] = slot;
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::uint32_t round_ = 1;
};

}  // namespace qlx::exporter

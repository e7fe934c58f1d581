#include "exporter/key_index.h"

#include <algorithm>

#include "console/name_table.h"

namespace qlx::exporter {

namespace {

constexpr std::size_t kFirstSlots = 256;

// Doubles the table (or makes its first slots) and puts every key back, at the slot its
// hash leads to or the next free one after it.
template <class Slot, class Hash>
void grow_slots(std::vector<Slot>& slots, Hash hash_of) {
  std::vector<Slot> old(slots.empty() ? kFirstSlots : 2 * slots.size());
  old.swap(slots);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.number == KeyIndex::kNone) continue;
    std::size_t s = hash_of(slot) & mask;
    while (slots[s].number != KeyIndex::kNone) s = (s + 1) & mask;
    slots[s] = slot;
  }
}

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

using console::packed_detail::load4;
using console::packed_detail::load8;

// Where a key's probe starts: the hash's high half folded onto the low one, which the
// last multiplication of the hash leaves the weaker.
std::size_t home_slot(std::uint64_t hash) { return static_cast<std::size_t>(hash ^ (hash >> 32)); }

}  // namespace

std::uint64_t key_hash(std::string_view key) {
  const char* p = key.data();
  const std::size_t n = key.size();
  std::uint64_t h = mix(0x243F6A8885A308D3ull, n);
  if (n >= 8) {
    // Words as same_key_bytes reads them: the last one overlapping when n is not a multiple of 8.
    for (std::size_t k = 0; k + 8 < n; k += 8) h = mix(h, load8(p + k));
    return mix(h, load8(p + n - 8));
  }
  if (n >= 4) return mix(h, std::uint64_t{load4(p)} << 32 | load4(p + n - 4));
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < n; ++k) word |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
  return mix(h, word);
}

std::size_t KeyIndex::slot_of(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = mask_;
  for (std::size_t s = home_slot(hash) & mask;; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    if (slot.number == kNone) return s;
    if (slot.hash == hash && slot.size == key.size() &&
        same_key_bytes(keys_.data() + slot.offset, key.data(), key.size()))
      return s;
  }
}

std::uint32_t KeyIndex::find(std::string_view key) const {
  if (used_ == 0) return kNone;
  return slots_[slot_of(key, key_hash(key))].number;
}

std::uint32_t& KeyIndex::find_or_add(std::string_view key, std::uint32_t number) {
  if (2 * (used_ + 1) > mask_ + 1) grow();  // mask_ + 1 is 1 while there are no slots
  const std::uint64_t hash = key_hash(key);
  Slot& slot = slots_[slot_of(key, hash)];
  if (slot.number == kNone) {
    slot = {hash, static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()), number};
    keys_.append(key);
    ++used_;
  }
  return slot.number;
}

void KeyIndex::grow() {
  grow_slots(slots_, [](const Slot& slot) { return home_slot(slot.hash); });
  mask_ = slots_.size() - 1;
}

void KeyIndex::clear() {
  slots_.clear();
  mask_ = 0;
  keys_.clear();
  used_ = 0;
}

void NumberIndex::grow() {
  std::vector<Slot> old(slots_.empty() ? kFirstSlots : 2 * slots_.size());
  old.swap(slots_);
  for (const Slot& slot : old)
    if (slot.round == round_) slots_[slot_of(slot.key)] = slot;
}

void NumberIndex::clear() {
  used_ = 0;
  // The numbers wrap only after 4 billion clears; the slots are then emptied for real.
  if (++round_ == 0) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    round_ = 1;
  }
}

}  // namespace qlx::exporter

#include "console/name_table.h"

#include <cstring>

namespace qlx::console {

namespace {

// The name's bytes as two words, zeros after its end.
void pack(std::string_view name, std::uint64_t& low, std::uint64_t& high) {
  char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size());
  std::memcpy(&low, bytes, 8);
  std::memcpy(&high, bytes + 8, 8);
}

}  // namespace

std::size_t NameIndex::slot_of(std::uint64_t low, std::uint64_t high, std::size_t size) const {
  std::uint64_t hash = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full) ^ size;
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  std::size_t at = static_cast<std::size_t>(hash >> 57);  // 7 bits: kSlots is 128
  while (slots_[at].entry >= 0 &&
         !(slots_[at].low == low && slots_[at].high == high && slots_[at].size == size))
    at = (at + 1) % kSlots;
  return at;
}

void NameIndex::add(std::string_view name, int entry) {
  if (name.empty()) return;
  if (name.size() > kPackedBytes || used_ + 1 >= kSlots) {
    for (const auto& known : long_names_)
      if (known.first == name) return;
    if (find(name) < 0) long_names_.emplace_back(std::string(name), entry);
    return;
  }
  std::uint64_t low = 0, high = 0;
  pack(name, low, high);
  Slot& slot = slots_[slot_of(low, high, name.size())];
  if (slot.entry >= 0) return;
  slot = {low, high, entry, static_cast<std::uint32_t>(name.size())};
  ++used_;
}

void NameIndex::clear() {
  slots_.fill(Slot{});
  used_ = 0;
  long_names_.clear();
}

int NameIndex::find(std::string_view name) const {
  if (name.empty()) return -1;
  if (name.size() <= kPackedBytes) {
    std::uint64_t low = 0, high = 0;
    pack(name, low, high);
    const Slot& slot = slots_[slot_of(low, high, name.size())];
    if (slot.entry >= 0) return slot.entry;
  }
  for (const auto& known : long_names_)
    if (known.first == name) return known.second;
  return -1;
}

}  // namespace qlx::console

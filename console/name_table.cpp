#include "console/name_table.h"

namespace qlx::console {

std::size_t NameIndex::slot_of(std::uint64_t low, std::uint64_t high, std::size_t size) const {
  const std::uint64_t hash = packed_name_hash({low, high}, size);
  std::size_t at = static_cast<std::size_t>(hash >> 57);  // 7 bits: kSlots is 128
  while (slots_[at].entry >= 0 &&
         !(slots_[at].low == low && slots_[at].high == high && slots_[at].size == size))
    at = (at + 1) % kSlots;
  return at;
}

void NameIndex::add(std::string_view name, int entry) {
  if (name.empty()) return;
  if (name.size() > kPackedBytes || used_ + 1 >= kSlots) {
    if (find(name) < 0) long_names_.emplace_back(std::string(name), entry);
    return;
  }
  const PackedName packed = pack_name(name);
  Slot& slot = slots_[slot_of(packed.low, packed.high, name.size())];
  if (slot.entry >= 0) return;
  slot = {packed.low, packed.high, entry, static_cast<std::uint32_t>(name.size())};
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
    const PackedName packed = pack_name(name);
    const Slot& slot = slots_[slot_of(packed.low, packed.high, name.size())];
    if (slot.entry >= 0) return slot.entry;
  }
  for (const auto& known : long_names_)
    if (known.first == name) return known.second;
  return -1;
}

}  // namespace qlx::console

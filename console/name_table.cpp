/*
 * Fills and empties the name index: short names go into the hashed slots, others into a list
 * searched in order.
 */
#include "console/name_table.h"

namespace qlx::console {

void NameIndex::add(std::string_view name, int entry) {
  if (name.empty()) return;
  // At least one slot stays empty, because the probing in slot_of ends only at a match or an empty
  // slot.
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

int NameIndex::find_long(std::string_view name) const {
  for (const auto& known : long_names_)
    if (known.first == name) return known.second;
  return -1;
}

}  // namespace qlx::console

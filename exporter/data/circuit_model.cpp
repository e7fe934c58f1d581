/*
 * Bounds-checks by growing: an index past either table's end extends it, so lookups through these
 * accessors also write.
 */
#include "exporter/data/circuit_model.h"

namespace qlx::exporter {

// A negative cell shares entry 0; cell 26 of a fresh 26-entry table resizes it to 27.
std::int16_t& CircuitModel::count(int cell) {
  auto index = static_cast<std::size_t>(cell < 0 ? 0 : cell);
  if (index >= component_count.size()) component_count.resize(index + 1, 0);
  return component_count[index];
}

// Growth can move the lists, so a reference from an earlier call may dangle.
NodeLabelList& CircuitModel::labels(int slot) {
  auto index = static_cast<std::size_t>(slot < 0 ? 0 : slot);
  if (index >= label_slots.size()) label_slots.resize(index + 1);
  return label_slots[index];
}

}  // namespace qlx::exporter

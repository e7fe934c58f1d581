// lombarix's constant tables: which new parameter each old parameter becomes, and the
// fixed values written into plane 0 of every converted record.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>

#include "formats/library.h"

namespace qlx::libconv {

inline constexpr int kDropped = -1;

// The new parameter number of old parameter p of the section that becomes `kind`, or
// kDropped. The identity for the kinds the table does not name.
int mapped_parameter(int kind, int old_parameter);

struct FixedValue {
  int parameter;
  float value;
};

// The fixed values of a model kind, by new parameter number.
std::span<const FixedValue> fixed_values(int kind);

}  // namespace qlx::libconv

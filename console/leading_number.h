// The number a text starts with, as the suite reads numbers out of texts and fields.
// Whatever follows the number is ignored, so scale letters such as u or MEG have no
// effect, and a text without a leading number reads as 0.
#pragma once

#include <string_view>

namespace qlx::console {

// Leading blanks, optional sign, digits, optional decimal point and digits, optional
// exponent (E or D in either case, optional sign, digits). A value beyond the double
// range reads as an infinity of its sign (or 0 when it is too small).
double leading_double(std::string_view text);

// Leading blanks, optional sign and digits. A value beyond the range of long saturates.
long leading_integer(std::string_view text);

// The parts of a leading integer: its sign and its digits (empty when it has none).
struct IntegerText {
  bool negative = false;
  std::string_view digits;
};
IntegerText leading_integer_text(std::string_view text);

}  // namespace qlx::console

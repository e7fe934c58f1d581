// Numbers of circuit texts read the way SPICE reads them, for the values the exporter
// computes with (the .TRAN step, the .AC decade count): the number, then an optional
// scale factor, so 10U is 1E-5 as it is to the simulator that reads the deck.
#pragma once

#include <string_view>

namespace qlx::exporter {

// The leading number of the text as leading_double reads it, times the scale factor
// written right after it: T 1E12, G 1E9, MEG 1E6, K 1E3, M 1E-3, MIL 25.4E-6, U 1E-6,
// N 1E-9, P 1E-12, F 1E-15, in either case (MEG and MIL before M). Letters after the
// factor are ignored (10US is 10U, 1MSEC is 1M); a text without a factor reads exactly
// as leading_double reads it. A power-of-ten factor joins the number's exponent, so
// 10U reads as exactly the same value as 10E-6.
double spice_number(std::string_view text);

}  // namespace qlx::exporter

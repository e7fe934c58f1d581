// Deck lines: every line of the deck is built in the run's line buffer and written by
// the one line writer, which folds lines longer than 80 characters into "+ "
// continuation lines; numbers are appended in the deck's "%G" notation.
#pragma once

#include <string>
#include <string_view>

#include "exporter/run_context.h"

namespace qlx::exporter {

inline constexpr std::size_t kDeckLineWidth = 80;

// The value in the deck's "%G" notation: up to 6 significant digits, the shorter of
// fixed and exponent form, trailing zeros dropped, upper-case E and an exponent of a
// sign and three digits (1E-014, 0.001, 2.2E+006).
std::string format_g(float value);
// The same notation for a value computed in double precision.
std::string format_g(double value);

// Takes one physical line off the front of the buffer and returns it (without line
// end). A buffer of at most 80 characters is returned whole and the buffer emptied.
// A longer one is cut before its last blank at index 1..79: the buffer keeps "+ " and
// the text from that blank on, so the continuation line starts "+  ". A longer buffer
// without such a blank, or whose cut would not shorten it (the blank at index 1 or 2),
// is returned whole, so repeated calls always end.
std::string fold_line(std::string& buffer);

// Writes one physical line of the line buffer to the deck and leaves the rest in the
// buffer. Clears the I/O error flag first; a failed write marks the deck as failed
// (flag 103, report file name = the deck).
void write_line(RunContext& ctx);

// Writes the whole line buffer, folding as often as needed; the buffer ends empty.
void write_whole_line(RunContext& ctx);

// Puts the text in the line buffer and writes it whole.
void write_text_line(RunContext& ctx, std::string_view text);

// Appends "%s%G" of the label and the value to the line buffer.
void append_value(RunContext& ctx, std::string_view label, float value);

}  // namespace qlx::exporter

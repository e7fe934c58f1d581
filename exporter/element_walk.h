// The element walk: gives every component of a loaded circuit its SPICE element name
// and its nodes in SPICE order, substitutes named library values, records inductors
// and fills the branch table, then hands the circuit to the element pass.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "exporter/run_context.h"

namespace qlx::exporter {

// SPICE element letters; a name counter per letter, indexed the same way.
inline constexpr std::string_view kLetterTable = "GFEHDQMLRVCTIXJKWS";
enum LetterIndex : int {
  kLetterG = 0, kLetterF, kLetterE, kLetterH, kLetterD, kLetterQ, kLetterM, kLetterL,
  kLetterR, kLetterV, kLetterC, kLetterT, kLetterI, kLetterX, kLetterJ, kLetterK,
  kLetterW, kLetterS,
};

// Names and maps components 1..count of the cell, then runs the element pass for
// (cell, slot). Ends at once, with the I/O error flag at 103, when a library lookup
// fails. Comments about what the circuit reader could not store come first.
void walk_elements(RunContext& ctx, int cell, int slot);

// The letter followed by its counter after adding 1 ("%c%d"): R1, Q12.
std::string generated_name(RunContext& ctx, int letter_index);

// The text with the letter put in front unless it already begins with it.
std::string prefix_letter(char letter, std::string_view text);

// The derived name of component i from a text, stored as its element name: the text
// with the letter in front; a generated name when its second and last characters are
// digits; else "A" appended until no earlier component 1..i-1 has the name.
void derived_name(RunContext& ctx, int letter_index, std::string_view text, int component);

}  // namespace qlx::exporter

// The ngspice forms of the analysis cards where ngspice reads the other dialects'
// cards differently: the options it knows, the currents it prints, its noise card and
// a temperature list, which ngspice's .TEMP card does not take.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::exporter {

// True for the .OPTIONS names of the other dialects' cards that ngspice 39 knows
// (GMIN, RELTOL, VNTOL, ABSTOL, CHGTOL, TRTOL, ITL1, ITL2, ITL4, TNOM, PIVTOL, PIVREL,
// DEFL), in any case; false for LIMPTS (obsolete in ngspice), ITL3 and ITL5
// (unsupported) and any other name.
bool ngspice_knows_option(std::string_view name);

// How ngspice prints the current of an element found between two nodes. Elements
// with a branch of their own (V, L, E, H) print as I(V1) and are in every raw file;
// R, C, G and F print their device current @R1[i], a current source @I1[c], and
// these are kept in the raw file only when a .SAVE card names them. Other elements
// have no such current: nullopt.
struct NgspiceCurrent {
  std::string vector;  // I(V1), @R1[i]
  bool needs_save = false;
};
std::optional<NgspiceCurrent> ngspice_current(std::string_view element_name);

// ".SAVE ALL @R1[i] @C2[i]": every vector as before, and the device currents named.
std::string ngspice_save_card(std::span<const std::string> vectors);

// ".NOISE  V(2)  V1  DEC  10 10 1E5": the output variable text (" V(2) " or
// " V(2,3) ") and the AC input source, swept over the AC card's points and range.
std::string ngspice_noise_card(std::string_view output_variable, std::string_view source,
                               int points, std::string_view low, std::string_view high);

// A temperature list in ngspice: a comment that keeps the list, then a control block
// that runs every analysis card at each temperature and writes every plot (one per
// analysis and temperature) to the raw file, the -r FILE of `ngspice -b -r FILE` or
// rawspice.raw without one. The first write replaces an earlier file and the others
// append to it; "quit" ends the run there, as batch mode would otherwise run the
// analyses once more and write only that run. A list of one temperature is a plain
// .TEMP card instead.
std::vector<std::string> ngspice_temperature_lines(std::span<const std::string> temperatures);

}  // namespace qlx::exporter

/*
 * Builds finished card text from values the caller holds, keeping no state between calls. The
 * caller links the functions: a current that ngspice_current marks needs_save has its vector
 * passed on to ngspice_save_card. Names and number texts go in as spelled.
 */
#include "exporter/ngspice_cards.h"
#include "platform/dos_path.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace qlx::exporter {

namespace {

// The count must match the list: a larger one would leave empty entries, which an empty name would
// match.
constexpr std::array<std::string_view, 13> kKnownOptions = {
    "GMIN", "RELTOL", "VNTOL", "ABSTOL", "CHGTOL", "TRTOL", "ITL1",
    "ITL2", "ITL4",   "TNOM",  "PIVTOL", "PIVREL", "DEFL"};

}  // namespace

bool ngspice_knows_option(std::string_view name) {
  return std::any_of(kKnownOptions.begin(), kKnownOptions.end(),
                     [name](std::string_view known) { return platform::equal_ignoring_case(known, name); });
}

std::optional<NgspiceCurrent> ngspice_current(std::string_view element_name) {
  // Comes first because front() needs at least one character.
  if (element_name.empty()) return std::nullopt;
  // The first letter alone decides, in either case: "r1" gives "@r1[i]" with needs_save true.
  switch (platform::upper_char(element_name.front())) {
    case 'V':
    case 'L':
    case 'E':
    case 'H': return NgspiceCurrent{fmt::format("I({})", element_name), false};
    case 'R':
    case 'C':
    case 'G':
    case 'F': return NgspiceCurrent{fmt::format("@{}[i]", element_name), true};
    case 'I': return NgspiceCurrent{fmt::format("@{}[c]", element_name), true};
    default: return std::nullopt;
  }
}

std::string ngspice_save_card(std::span<const std::string> vectors) {
  std::string card = ".SAVE ALL";
  // Each vector brings its own leading blank, so an empty list leaves plain ".SAVE ALL".
  for (const std::string& v : vectors) card += " " + v;
  return card;
}

std::string ngspice_noise_card(std::string_view output_variable, std::string_view source,
                               int points, std::string_view low, std::string_view high) {
  return fmt::format(".NOISE {} {}  DEC  {} {} {}", output_variable, source, points, low, high);
}

std::vector<std::string> ngspice_temperature_lines(std::span<const std::string> temperatures) {
  std::string list;
  for (const std::string& t : temperatures) list += (list.empty() ? "" : " ") + t;
  if (temperatures.size() <= 1) return {".TEMP " + list};
  // strcmp sets constants to 0 for the plot const, ngspice's built-in constants, so the loop
  // writes only the other plots.
  return {
      fmt::format("* .TEMP {}: every analysis runs at each, in the control block.", list),
      ".control",
      "foreach temperature " + list,
      "  option temp=$temperature",
      "  run",
      "end",
      "foreach plot $plots",
      "  strcmp constants $plot const",
      "  if $constants <> 0",
      "    setplot $plot",
      "    write",
      "    set appendwrite",
      "  end",
      "end",
      "quit",
      ".endc",
  };
}

}  // namespace qlx::exporter

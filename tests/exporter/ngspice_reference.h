// The reference decks of tests/ngspice, which ngspice 39 runs and CTest checks: the
// ngspice helpers must give the lines those decks hold.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qlx::exporter::testing {

inline std::vector<std::string> reference_deck_lines(const std::string& deck) {
  std::ifstream in(std::string(QLX_SOURCE_DIR) + "/tests/ngspice/" + deck);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when the deck holds `wanted` as consecutive whole lines.
inline bool deck_holds(const std::vector<std::string>& deck, const std::vector<std::string>& wanted) {
  if (wanted.empty() || wanted.size() > deck.size()) return false;
  for (std::size_t i = 0; i + wanted.size() <= deck.size(); ++i) {
    bool all = true;
    for (std::size_t j = 0; j < wanted.size() && all; ++j) all = deck[i + j] == wanted[j];
    if (all) return true;
  }
  return false;
}

}  // namespace qlx::exporter::testing

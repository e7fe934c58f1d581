// The converter's tables: the component kinds it needs from the definitions file, one
// circuit's component list, node labels and settings, and the run-wide state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/definitions.h"

namespace qlx::converter {

using formats::ComponentDefinitions;

// One entry of the converted component list.
struct Component {
  std::string text;
  int kind = 0;
  int x = 0;
  int y = 0;
  int orientation = 0;  // quarter turns 0..3, plus 4 when mirrored
  std::int16_t code = 0;
  std::int16_t nodes_a = 0;
  std::int16_t nodes_b = 0;
  std::int16_t position = 0;
  std::array<int, 8> old_nodes{};  // old node of each pin slot of the new kind, 0 = none
};

// The nets of one component's pins, in pin order: one per pin of its shape (at most 8),
// none for a class without pin nets.
struct PinNets {
  std::array<int, 8> nets{};
  std::size_t count = 0;
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  int operator[](std::size_t k) const { return nets[k]; }
  const int* begin() const { return nets.data(); }
  const int* end() const { return nets.data() + count; }
};

struct NodeLabel {
  int x = 0;
  int y = 0;
  std::string text;
  int net = -1;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// The four text groups of the old file and its library name (first 3 characters).
struct OldSettings {
  std::array<std::string, 26> first;   // AC analysis settings
  std::array<std::string, 16> second;  // DC analysis settings
  std::array<std::string, 25> third;   // transient analysis settings
  std::string library_name;
  std::array<std::string, 10> optional;
};

inline constexpr std::size_t kMaxComponents = 500;
inline constexpr int kMaxOldNode = 150;

// One circuit from reading to writing.
struct Circuit {
  std::string input_name;  // as built, for messages
  std::vector<Component> components;
  // The entries of batteries and MOS transistors, in list order, as the conversion
  // added them: what finishing the circuit looks at again.
  std::vector<std::uint16_t> finish_entries;
  std::vector<NodeLabel> labels;
  OldSettings settings;
  int tie_counter = 0;
  double highest_battery = -9E+32;
  double lowest_battery = 9E+32;
  std::optional<Point> positive_tie;
  std::optional<Point> negative_tie;
  bool mos_present = false;
  // Filled by the net numbering.
  std::vector<PinNets> pin_nets;
  std::array<int, kMaxOldNode + 1> renumber_map{};
};

}  // namespace qlx::converter

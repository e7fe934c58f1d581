// What the conversion asks of each component kind, read out of the definitions once
// per run: the definitions decode a kind's pin order and shape on every question, and
// the conversion asks for every record, pin and wire step.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "converter/circuit.h"
#include "formats/circuit_file.h"
#include "formats/definitions.h"
#include "formats/element_classes.h"
#include "formats/library.h"

namespace qlx::converter {

// A pin offset placed by an orientation code: quarter turns, then the y part negated
// when mirrored (code above 3).
inline Point placed_offset(int dx, int dy, int orientation) {
  int q = orientation > 3 ? orientation - 4 : orientation;
  Point p;
  switch (q) {
    case 0: p = {dx, dy}; break;
    case 1: p = {-dy, dx}; break;
    case 2: p = {-dx, -dy}; break;
    default: p = {dy, -dx}; break;
  }
  if (orientation > 3) p.y = -p.y;
  return p;
}

// The orientation codes a component has: quarter turns 0..3, plus 4 when mirrored.
inline constexpr int kOrientationCodes = 8;

// What the library files give the texts of a kind's components: a model name through
// the alias index (a class with a model kind), a transformer's values.
inline constexpr std::uint8_t kModelNameText = 1;
inline constexpr std::uint8_t kTransformerText = 2;

struct KindFacts {
  std::string name;
  formats::circuit_text::KindLine name_line;  // the name's line in a circuit file
  int last_pin = formats::kNoPins;           // P of its records: the pins less 1, kNoPins for none
  int element_class = 0;
  int model_kind = -1;  // the library model kind of the class, -1 for none
  std::uint8_t library_texts = 0;  // kModelNameText and kTransformerText as they apply
  formats::PinRange pins;  // of the kind's shape
  // The class's pins get no nets and the circuit file lists no nodes for them (wire
  // pieces, grounds, tie pairs, ties); no class (0) has no pin nets either.
  bool no_pins = false;
  bool pin_nets = false;
  std::array<formats::PinOffset, formats::kMaxShapePins> offsets{};  // of pins 0..count-1
  // By orientation code: the offsets placed, and the vector from pin 0 to pin 1 placed
  // (that of a wire piece).
  std::array<std::array<Point, formats::kMaxShapePins>, kOrientationCodes> placed_pins{};
  std::array<Point, kOrientationCodes> placed_wire{};
  // By orientation code: the wire from pin 0 to pin 1 as a run of steps, each a move
  // of -1, 0 or 1 along either axis (that of a wire piece), and the number of steps.
  std::array<Point, kOrientationCodes> wire_step{};
  std::array<int, kOrientationCodes> wire_steps{};
  // How far a point that the kind puts into a drawing (a pin, a point of its wire)
  // can lie from the component's position along either axis, in any orientation.
  int reach = 0;
  // Pin slot k to the pin its pin order character names (0-based), -1 for none: only
  // the slots of the shape carry a pin.
  std::array<int, formats::kPinOrderChars> pin_map{};
};

class KindTable {
 public:
  KindTable() = default;
  explicit KindTable(const formats::ComponentDefinitions& kinds) {
    facts_.resize(static_cast<std::size_t>(std::max(kinds.kind_count(), 0)) + 1);
    kinds_ = static_cast<unsigned>(facts_.size());
    for (int k = 0; k < static_cast<int>(facts_.size()); ++k) {
      KindFacts& f = facts_[static_cast<std::size_t>(k)];
      f.name = kinds.kind_name(k);
      f.element_class = kinds.element_class(k);
      f.pins = kinds.kind_pins(k);
      f.no_pins = formats::element_class_row(f.element_class).no_pins;
      f.model_kind = formats::element_class_row(f.element_class).model_kind;
      f.pin_nets = f.element_class != 0 && !f.no_pins;
      f.library_texts = static_cast<std::uint8_t>((formats::is_model_kind(f.model_kind) ? kModelNameText : 0) |
                                                  (f.element_class == formats::kClassTransformer ? kTransformerText : 0));
      f.name_line = formats::circuit_text::kind_line(f.name);
      f.last_pin = f.no_pins ? formats::kNoPins : f.pins.count - 1;
      for (int p = 0; p < f.pins.count; ++p)
        f.offsets[static_cast<std::size_t>(p)] = kinds.pin_offset(f.pins.first + p);
      for (int o = 0; o < kOrientationCodes; ++o) {
        const auto code = static_cast<std::size_t>(o);
        for (int p = 0; p < f.pins.count; ++p) {
          const formats::PinOffset off = f.offsets[static_cast<std::size_t>(p)];
          f.placed_pins[code][static_cast<std::size_t>(p)] = placed_offset(off.dx, off.dy, o);
        }
        const formats::PinOffset a = f.offsets[0], b = f.offsets[1];
        const Point v = f.pins.count >= 2 ? placed_offset(b.dx - a.dx, b.dy - a.dy, o) : Point{0, 0};
        f.placed_wire[code] = v;
        f.wire_step[code] = {(v.x > 0) - (v.x < 0), (v.y > 0) - (v.y < 0)};
        f.wire_steps[code] = std::max(std::abs(v.x), std::abs(v.y));
      }
      for (int p = 0; p < f.pins.count; ++p) {
        const formats::PinOffset off = f.offsets[static_cast<std::size_t>(p)];
        f.reach = std::max({f.reach, std::abs(off.dx), std::abs(off.dy)});
      }
      if (f.pins.count >= 2) {
        const formats::PinOffset a = f.offsets[0], b = f.offsets[1];
        f.reach = std::max({f.reach, std::abs(b.dx - a.dx), std::abs(b.dy - a.dy)});
      }
      f.pin_map = kinds.spice_pins(k);
      for (int s = f.pins.count < 0 ? 0 : f.pins.count; s < static_cast<int>(formats::kPinOrderChars); ++s)
        f.pin_map[static_cast<std::size_t>(s)] = -1;
    }
    for (const KindFacts& f : facts_) max_reach_ = std::max(max_reach_, f.reach);
    // The first kind 1..NT of each element class the kinds use.
    int lowest = 0, highest = -1;
    for (int k = 1; k <= kinds.kind_count(); ++k) {
      const int cls = facts_[static_cast<std::size_t>(k)].element_class;
      lowest = k == 1 ? cls : std::min(lowest, cls);
      highest = k == 1 ? cls : std::max(highest, cls);
    }
    lowest_class_ = lowest;
    first_of_class_.assign(static_cast<std::size_t>(highest - lowest + 1), -1);
    for (int k = kinds.kind_count(); k >= 1; --k)
      first_of_class_[static_cast<std::size_t>(facts_[static_cast<std::size_t>(k)].element_class - lowest)] = k;
  }
  bool built() const { return !facts_.empty(); }
  // The farthest reach of any kind.
  int max_reach() const { return max_reach_; }
  // A kind outside 0..NT reads as kind 0, as in the definitions.
  const KindFacts& operator[](int k) const {
    // Compared with a count kept beside the facts: their size would be a division.
    return facts_[static_cast<unsigned>(k) < kinds_ ? static_cast<std::size_t>(k) : 0];
  }
  // The first kind 1..NT of that element class, as ComponentDefinitions::find_kind_by_class.
  std::optional<int> find_kind_by_class(int element_class) const {
    const long index = static_cast<long>(element_class) - lowest_class_;
    if (index < 0 || static_cast<std::size_t>(index) >= first_of_class_.size()) return std::nullopt;
    const int k = first_of_class_[static_cast<std::size_t>(index)];
    if (k < 0) return std::nullopt;
    return k;
  }

 private:
  std::vector<KindFacts> facts_;
  unsigned kinds_ = 0;  // facts_.size()
  // By element class from the lowest class of a kind on: the first kind, -1 for none.
  std::vector<int> first_of_class_;
  int lowest_class_ = 0;
  int max_reach_ = 0;
};

}  // namespace qlx::converter

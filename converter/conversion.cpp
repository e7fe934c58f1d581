#include "converter/conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "converter/library_values.h"
#include "console/leading_number.h"
#include "converter/messages.h"
#include "formats/element_classes.h"

namespace qlx::converter {

namespace {

// What the last two digits of a code (-99..99: a negative code's are negative too, as
// its division gives them) say: the rotation and mirror digits, and the orientation
// code of an entry they give, for a part and for a wire piece. `placed` is false for a
// rotation digit outside 0..3, which leaves the record out.
struct CodeDigits {
  std::int8_t rotation;
  std::int8_t mirror;
  bool placed;
  std::int8_t orientation;       // of a part
  std::int8_t wire_orientation;  // of a wire piece, which is never mirrored
};

constexpr Orientation orientation_of(int r, int m) {
  if (m == 1) {
    constexpr int kSwap[4] = {1, 0, 3, 2};
    r = kSwap[r];
  } else if (m == 2) {
    m = 1;
  }
  if (r == 0) {
    r = 3;
  } else if (r == 3) {
    r = 0;
  }
  return {r, m == 1};
}

// A mirrored wire piece is the same wire unmirrored, its quarter turns 1 and 3 swapped.
constexpr int wire_orientation_of(Orientation o) {
  if (o.mirrored) {
    o.mirrored = false;
    if (o.rotation == 1) {
      o.rotation = 3;
    } else if (o.rotation == 3) {
      o.rotation = 1;
    }
  }
  return o.code();
}

constexpr std::array<CodeDigits, 199> kCodeDigits = [] {
  std::array<CodeDigits, 199> digits{};
  for (int rest = -99; rest <= 99; ++rest) {
    CodeDigits& d = digits[static_cast<std::size_t>(rest + 99)];
    d.rotation = static_cast<std::int8_t>(rest / 10);
    d.mirror = static_cast<std::int8_t>(rest % 10);
    d.placed = d.rotation >= 0 && d.rotation <= 3;
    if (d.placed) {
      const Orientation o = orientation_of(d.rotation, d.mirror);
      d.orientation = static_cast<std::int8_t>(o.code());
      d.wire_orientation = static_cast<std::int8_t>(wire_orientation_of(o));
    }
  }
  return digits;
}();

struct CodeParts {
  int element_class;
  const CodeDigits& digits;
};
// A code is the element class times 100 plus the rotation digit times 10 plus the
// mirror digit.
CodeParts code_parts(std::int16_t code) {
  const int element_class = code / 100;
  return {element_class, kCodeDigits[static_cast<std::size_t>(code - 100 * element_class + 99)]};
}

// A node field holds two old node numbers: the first times 150 plus the second.
std::pair<int, int> node_pair(std::int16_t field) {
  // A field that is not negative is divided as an unsigned number, which takes fewer
  // steps; a negative one keeps the division's rounding towards zero.
  if (field >= 0) {
    const auto u = static_cast<unsigned>(field);
    return {static_cast<int>(u / 150), static_cast<int>(u % 150)};
  }
  return {field / 150, field % 150};
}

// The grid row of a position, the position over 100 rounded down: the position is
// moved by a multiple of 100 to above zero, where the division rounds down.
int position_row(std::int16_t position) {
  return static_cast<int>(static_cast<unsigned>(position + 32800) / 100u) - 328;
}

// Batteries and MOS transistors are looked at again when the circuit is finished.
constexpr bool finished_later(int element_class) {
  return element_class == formats::kClassBattery || element_class == formats::kClassPmos ||
         element_class == formats::kClassNmos;
}

void note_last_entry(Circuit& circuit, bool finish_later) {
  if (finish_later) circuit.finish_entries.push_back(static_cast<std::uint16_t>(circuit.components.size() - 1));
}

bool add_entry(const KindTable& kinds, Circuit& circuit, Component entry) {
  if (circuit.components.size() >= kMaxComponents) return false;
  const int kind = entry.kind;
  circuit.components.push_back(std::move(entry));
  note_last_entry(circuit, finished_later(kinds[kind].element_class));
  return true;
}

Component short_wire(int kind, Point p, int orientation) {
  Component c;
  c.kind = kind;
  c.x = p.x;
  c.y = p.y;
  c.orientation = orientation;
  return c;
}

struct Move {
  int dx, dy, first_orientation;
};

// Transistors: moved by half a grid step, a short wire at each end of the move.
constexpr std::array<Move, 8> kTransistorMoves = {{
    {3, 3, 3}, {-3, 3, 0}, {-3, -3, 1}, {3, -3, 2},
    {3, -3, 1}, {-3, -3, 0}, {-3, 3, 3}, {3, 3, 2},
}};

struct OpAmpWires {
  Move first, second;
};

// Op-amps: two short wires that bring the new symbol's output back onto the grid.
constexpr std::array<OpAmpWires, 8> kOpAmpWires = {{
    {{9, 3, 3}, {9, 0, 2}},
    {{-3, 9, 0}, {0, 9, 3}},
    {{-9, -3, 1}, {-9, 0, 0}},
    {{3, -9, 2}, {0, -9, 1}},
    {{9, -3, 1}, {9, 0, 2}},
    {{-3, -9, 0}, {0, -9, 1}},
    {{-9, 3, 3}, {-9, 0, 0}},
    {{3, 9, 2}, {0, 9, 3}},
}};

// The record's old node numbers in pin map order; returns how many there are.
std::size_t old_nodes_of(const DecodedRecord& d, std::array<int, 4>& nodes) {
  switch (d.element_class) {
    case 1: case 2: case 3: case 4: case 5: case 13: case 16: case 17:
      nodes = {d.b2, d.a2};
      return 2;
    case 6: case 8:
      nodes = {d.a2, d.b1, d.b2};
      return 3;
    case 7: case 9:
      nodes = {d.a2, d.b2, d.b1};
      return 3;
    case 10: case 11: case 12: case 15:
      nodes = {d.a2, d.a1, d.b2, d.b1};
      return 4;
    case 19:
      nodes = {d.a2, d.a1, d.b2};
      return 3;
    case 22:
      nodes = {d.a1, d.a2, d.b1, d.b2};
      return 4;
    default:
      return 0;
  }
}

void place_old_nodes(Component& c, const std::array<int, 8>& map, const DecodedRecord& d) {
  std::array<int, 4> nodes{};
  const std::size_t count = old_nodes_of(d, nodes);
  for (std::size_t k = 0; k < count; ++k) {
    int slot = map[k];
    if (slot >= 0 && slot < 8) c.old_nodes[static_cast<std::size_t>(slot)] = nodes[k];
  }
}

}  // namespace

DecodedRecord decode_record(std::int16_t code, std::int16_t nodes_a, std::int16_t nodes_b,
                            std::int16_t position) {
  DecodedRecord d;
  const CodeParts parts = code_parts(code);
  d.element_class = parts.element_class;
  d.rotation = parts.digits.rotation;
  d.mirror = parts.digits.mirror;
  std::tie(d.a1, d.a2) = node_pair(nodes_a);
  std::tie(d.b1, d.b2) = node_pair(nodes_b);
  d.row = position_row(position);
  d.column = position - 100 * d.row;
  return d;
}

std::vector<int> record_old_nodes(const DecodedRecord& d) {
  std::array<int, 4> nodes{};
  return std::vector<int>(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(old_nodes_of(d, nodes)));
}

Point cell_point(int row, int column) { return {6 * column + 6, 6 * row + 6}; }

Point tie_cell_point(int cell) {
  int row = cell / 26;
  return cell_point(row, cell - 26 * row);
}

Orientation convert_orientation(int r, int m) { return orientation_of(r, m); }

std::array<int, 8> pin_map(const ComponentDefinitions& kinds, int kind) {
  std::array<int, 8> map = kinds.spice_pins(kind);
  // Only the slots of the kind's shape carry a pin.
  const int pins = kinds.kind_pins(kind).count;
  for (int k = pins < 0 ? 0 : pins; k < 8; ++k) map[static_cast<std::size_t>(k)] = -1;
  return map;
}

Point moved_point(Point p, int orientation, int distance) {
  switch (orientation) {
    case 0: case 4: p.x += distance; break;
    case 1: case 7: p.y += distance; break;
    case 2: case 6: p.x -= distance; break;
    case 3: case 5: p.y -= distance; break;
    default: break;
  }
  return p;
}

// An old record of this class is a node label; in the current definitions the number
// is the current source's.
constexpr int kOldLabelClass = 21;

namespace {

// The paths of the few records that bring more than their own entry are kept out of
// convert_record, whose common path (wire pieces and plain parts) then stays small.

[[gnu::noinline]] void warn_unknown_code(RunContext& run, const Circuit& circuit, std::int16_t code) {
  run.console.failure(fmt::format(fmt::runtime(msg::kUnknownCode), code, circuit.input_name));
}

[[gnu::noinline]] void add_label(Circuit& circuit, Point at, std::string_view text) {
  NodeLabel& label = circuit.labels.emplace_back();
  label.x = at.x;
  label.y = at.y;
  // The labels A..D are the pins 1..4 of the new drawing.
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'D') {
    const char pin[] = {'P', 'I', 'N', static_cast<char>('1' + (text[0] - 'A'))};
    label.text.assign(pin, sizeof pin);
  } else {
    label.text.assign(text);
  }
}

// The last entry is a tie pair's first end: both ends get the pair's name.
[[gnu::noinline]] ConvertStatus add_tie_pair(RunContext& run, Circuit& circuit) {
  // A letter past code 255 would wrap to a zero byte, a line end or a comma and break
  // the circuit file the name is written into.
  if (circuit.tie_counter >= kMaxTiePairs) return ConvertStatus::kTooManyTiePairs;
  Component& entry = circuit.components.back();
  entry.kind = run.tie;
  entry.orientation = 0;
  entry.text = std::string("%") + static_cast<char>(65 + circuit.tie_counter);
  Point first = tie_cell_point(entry.nodes_a);
  Point second = tie_cell_point(entry.nodes_b);
  entry.x = first.x;
  entry.y = first.y;
  Component other;
  other.kind = run.tie;
  other.text = entry.text;
  other.x = second.x;
  other.y = second.y;
  ++circuit.tie_counter;
  if (!add_entry(run.kind_table(), circuit, std::move(other))) return ConvertStatus::kTooMany;
  return ConvertStatus::kOk;
}

// The last entry is a transistor (moved by half a grid step) or an op-amp: the short
// wires that bring its pins back onto the grid.
[[gnu::noinline]] ConvertStatus add_short_wires(RunContext& run, Circuit& circuit, int element_class) {
  Component& entry = circuit.components.back();
  if (element_class != formats::kClassOpAmp) {
    const Move& mv = kTransistorMoves[static_cast<std::size_t>(entry.orientation)];
    Point old_at{entry.x, entry.y};
    entry.x += mv.dx;
    entry.y += mv.dy;
    int orientation = entry.orientation;
    Point new_at{entry.x, entry.y};
    if (!add_entry(run.kind_table(), circuit, short_wire(run.short3, new_at, mv.first_orientation))) {
      return ConvertStatus::kTooMany;
    }
    if (!add_entry(run.kind_table(), circuit, short_wire(run.short3, old_at, orientation))) {
      return ConvertStatus::kTooMany;
    }
    return ConvertStatus::kOk;
  }
  const OpAmpWires& w = kOpAmpWires[static_cast<std::size_t>(entry.orientation)];
  Point at0{entry.x, entry.y};
  if (!add_entry(run.kind_table(), circuit, short_wire(run.short3, {at0.x + w.first.dx, at0.y + w.first.dy},
                                     w.first.first_orientation))) {
    return ConvertStatus::kTooMany;
  }
  if (!add_entry(run.kind_table(), circuit, short_wire(run.short3, {at0.x + w.second.dx, at0.y + w.second.dy},
                                     w.second.first_orientation))) {
    return ConvertStatus::kTooMany;
  }
  return ConvertStatus::kOk;
}


// One record onto the end of the component list. Wire pieces (half of the records)
// and plain parts take the path written out here; the few records that bring more
// than their own entry call out of it.
// `wire_finished_later` is finished_later() of the wire piece kind's class.
[[gnu::always_inline]] inline ConvertStatus convert_one(RunContext& run, const KindTable& kinds,
                                                        bool wire_finished_later, Circuit& circuit,
                                                        const OldRecord& record) {
  const auto [e, digits] = code_parts(record.code);

  // A record the converter cannot place is left out with a warning.
  int kind = 0;
  if (e == formats::kClassWirePiece) {
    kind = run.short6;
  } else if (e == formats::kClassTiePair) {
    kind = run.tie;
  } else if (e != kOldLabelClass) {
    const std::optional<int> found = kinds.find_kind_by_class(e);
    if (!found) {
      warn_unknown_code(run, circuit, record.code);
      return ConvertStatus::kOk;
    }
    kind = *found;
  }
  if (!digits.placed) {
    warn_unknown_code(run, circuit, record.code);
    return ConvertStatus::kOk;
  }

  const int row = position_row(record.position);
  const Point at = cell_point(row, record.position - 100 * row);
  if (e == kOldLabelClass) {
    add_label(circuit, at, record.text);
    return ConvertStatus::kOk;
  }

  Component& entry = circuit.components.emplace_back();
  entry.code = record.code;
  entry.nodes_a = record.nodes_a;
  entry.nodes_b = record.nodes_b;
  entry.position = record.position;
  entry.x = at.x;
  entry.y = at.y;
  entry.kind = kind;
  if (e == formats::kClassWirePiece) {
    // A wire piece carries no old nodes, and its text is dropped.
    entry.orientation = digits.wire_orientation;
    note_last_entry(circuit, wire_finished_later);
    return ConvertStatus::kOk;
  }
  entry.orientation = digits.orientation;
  DecodedRecord d;
  d.element_class = e;
  std::tie(d.a1, d.a2) = node_pair(record.nodes_a);
  std::tie(d.b1, d.b2) = node_pair(record.nodes_b);
  place_old_nodes(entry, kinds[kind].pin_map, d);

  if (e == formats::kClassTiePair) {
    note_last_entry(circuit, finished_later(kinds[kind].element_class));
    return add_tie_pair(run, circuit);
  }
  // A kind found by its class is of that class.
  note_last_entry(circuit, finished_later(e));
  entry.text.assign(record.text);
  if ((e >= formats::kClassNpn && e <= formats::kClassNmos) || e == formats::kClassOpAmp) {
    return add_short_wires(run, circuit, e);
  }
  return ConvertStatus::kOk;
}

}  // namespace

ConvertStatus convert_record(RunContext& run, Circuit& circuit, const OldRecord& record) {
  const KindTable& kinds = run.kind_table();
  return convert_one(run, kinds, finished_later(kinds[run.short6].element_class), circuit, record);
}

RecordsRead read_and_convert_records(RunContext& run, Circuit& circuit, OldFieldReader& reader, int count) {
  const KindTable& kinds = run.kind_table();
  circuit.components.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kMaxComponents));
  // Each record is read into this one place and converted at once: its text stays a
  // view into the file's text until the conversion knows whether the entry keeps it.
  OldRecord record;
  const bool wire_finished_later = finished_later(kinds[run.short6].element_class);
  for (int i = 0; i < count; ++i) {
    if (circuit.components.size() + 1 > kMaxComponents) return {RecordsStatus::kTooMany, i};
    if (reader.read_record(record) != FieldStatus::kOk) return {RecordsStatus::kMalformed, i};
    switch (convert_one(run, kinds, wire_finished_later, circuit, record)) {
      case ConvertStatus::kTooMany: return {RecordsStatus::kTooMany, i};
      case ConvertStatus::kTooManyTiePairs: return {RecordsStatus::kTooManyTiePairs, i};
      case ConvertStatus::kOk: break;
    }
  }
  return {RecordsStatus::kOk, count};
}

double battery_value(std::string_view value_text) {
  double multiplier = 1.0;
  bool found = false;
  if (value_text.find("MEG") != std::string_view::npos) {
    multiplier = 1E6;
    found = true;
  } else {
    static constexpr std::string_view kLetters = "FPNUM*K*GT";
    for (char c : value_text) {
      std::size_t p = kLetters.find(c);
      if (p != std::string_view::npos) {
        multiplier = std::pow(10.0, 3.0 * static_cast<double>(p) - 15.0);
        found = true;
        break;
      }
    }
  }
  double value = console::leading_double(value_text);
  return found ? value * multiplier : value;
}

FinishStatus finish_circuit(RunContext& run, Circuit& circuit) {
  const KindTable& kinds = run.kind_table();
  // The batteries and MOS transistors of the list as the records made it, in its order;
  // the ties added here are not looked at.
  const std::size_t n = circuit.finish_entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Component& entry = circuit.components[circuit.finish_entries[i]];
    const int kind = entry.kind;
    int cls = kinds[kind].element_class;
    // The entry's place is taken by value: the bulk tie added below may move the list,
    // and `entry` is not used after that.
    const Point at{entry.x, entry.y};
    const int orientation = entry.orientation;
    const std::array<int, 8>& map = kinds[kind].pin_map;
    auto old_node = [&](int k) -> std::optional<int> {
      int slot = map[static_cast<std::size_t>(k)];
      if (slot < 0) return std::nullopt;
      return entry.old_nodes[static_cast<std::size_t>(slot)];
    };
    if (cls == formats::kClassBattery && (old_node(0) == 0 || old_node(1) == 0)) {
      std::optional<std::string> value_text = value_alias(run, circuit, entry.text);
      if (!value_text) return FinishStatus::kRunEnds;
      double value = battery_value(*value_text);
      if (old_node(1).value_or(0) != 0) value = -value;
      if (value > circuit.highest_battery) {
        circuit.highest_battery = value;
        circuit.positive_tie = moved_point(at, orientation, 6);
      }
      if (value < circuit.lowest_battery) {
        circuit.lowest_battery = value;
        circuit.negative_tie = at;
      }
    }
    if (cls == formats::kClassPmos || cls == formats::kClassNmos) {
      Component tie;
      tie.kind = run.tie;
      tie.orientation = orientation;
      Point bulk = moved_point(at, orientation, 3);
      tie.x = bulk.x;
      tie.y = bulk.y;
      tie.text = cls == formats::kClassPmos ? "%PB" : "%NB";
      if (!add_entry(run.kind_table(), circuit, std::move(tie))) return FinishStatus::kTooMany;
      circuit.mos_present = true;
    }
  }
  if (circuit.mos_present) {
    if (!circuit.positive_tie) {
      run.console.failure(msg::kNeedBattery);
    } else {
      Component pb;
      pb.kind = run.tie;
      pb.x = circuit.positive_tie->x;
      pb.y = circuit.positive_tie->y;
      pb.text = "%PB";
      Component nb = pb;
      nb.text = "%NB";
      if (!add_entry(run.kind_table(), circuit, std::move(pb))) return FinishStatus::kTooMany;
      // A battery value beyond the start extremes can leave the lowest unset.
      if (circuit.negative_tie) {
        nb.x = circuit.negative_tie->x;
        nb.y = circuit.negative_tie->y;
        if (!add_entry(run.kind_table(), circuit, std::move(nb))) return FinishStatus::kTooMany;
      }
    }
  }
  return FinishStatus::kOk;
}

}  // namespace qlx::converter

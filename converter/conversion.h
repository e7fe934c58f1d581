// Old component records to entries of the converted component list: kinds by element
// class, positions in drawing units, orientation codes, old nodes on the new pins,
// short wires and ties, node labels, and the battery and MOS bulk ties.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/circuit.h"
#include "converter/old_fields.h"
#include "converter/run_context.h"

namespace qlx::converter {

struct DecodedRecord {
  int element_class = 0;
  int rotation = 0;  // rotation digit
  int mirror = 0;    // mirror digit
  int a1 = 0, a2 = 0, b1 = 0, b2 = 0;  // old node numbers
  int row = 0, column = 0;             // grid cell of the position
};

DecodedRecord decode_record(std::int16_t code, std::int16_t nodes_a, std::int16_t nodes_b,
                            std::int16_t position);

// The record's old node numbers in pin map order: entry k goes to the pin that pin map(k)
// names. Empty for the classes that carry no old nodes (wires, grounds, ties, labels,
// junction FETs).
std::vector<int> record_old_nodes(const DecodedRecord& d);

// Grid cell to drawing units.
Point cell_point(int row, int column);
// A tie pair end, stored as row * 26 + column.
Point tie_cell_point(int cell);

struct Orientation {
  int rotation = 0;
  bool mirrored = false;
  constexpr int code() const { return rotation + (mirrored ? 4 : 0); }
};

// The old rotation digit (0..3) and mirror digit as the new drawing's orientation.
Orientation convert_orientation(int rotation_digit, int mirror_digit);

// Pin slot k of the kind's shape to the pin its pin order character names (0-based),
// -1 when the character is not a digit 1..8 or missing.
std::array<int, 8> pin_map(const ComponentDefinitions& kinds, int kind);

// The point moved by `distance` drawing units in the direction of the orientation code
// (0 or 4: +x, 1 or 7: +y, 2 or 6: -x, 3 or 5: -y).
Point moved_point(Point p, int orientation, int distance);

// The letters of generated tie names run from 'A' (code 65) to code 255: a circuit holds
// at most 191 tie pairs.
inline constexpr int kMaxTiePairs = 256 - 65;

enum class ConvertStatus {
  kOk,
  kTooMany,          // the component list would hold more than 500 entries
  kTooManyTiePairs,  // a tie pair past the last letter its name can take
};

// Converts one record onto the end of the component list: its entry and the entries it
// brings (short wires, the second end of a tie pair), a node label in place of an
// entry, or nothing but a warning for an unknown code.
ConvertStatus convert_record(RunContext& run, Circuit& circuit, const OldRecord& record);

enum class RecordsStatus { kOk, kMalformed, kTooMany, kTooManyTiePairs };

struct RecordsRead {
  RecordsStatus status = RecordsStatus::kOk;
  int record = 0;  // 0-based: the record the reading stopped at
};

// Reads the circuit's `count` component records and converts each as it is read, as
// convert_record does. It stops at a record the reader fails on (its message is the
// reader's error), at one that would take the list past 500 entries, and at a tie pair
// past the last letter.
RecordsRead read_and_convert_records(RunContext& run, Circuit& circuit, OldFieldReader& reader, int count);

enum class FinishStatus { kOk, kTooMany, kRunEnds };

// After the settings groups and the library name: battery values and MOS bulk ties.
// kRunEnds when the old library file is needed and cannot be loaded.
FinishStatus finish_circuit(RunContext& run, Circuit& circuit);

// The value of a battery's value text: the leading number times the multiplier of
// "MEG" or of the first letter of "FPNUM*K*GT" found.
double battery_value(std::string_view value_text);

}  // namespace qlx::converter

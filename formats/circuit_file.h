// The circuit file NAME.CIR: one drawn circuit as text with CR LF line ends.
//
//   "1", "Quoralinx III", "Vextorine Devices"     three header lines, never read back
//   library name
//   number line N, then N component records       kind name line; X,Y,R,P, nodes 0..P, text
//   number line 0
//   number line T, then T node label records      X, Y, node in number form, then the text
//   transient, AC and DC blocks                   each a number line n, then n+1 entries
//   transient, AC and DC option letters
//   curve table                                   number lines r and k, (r+1) x (k+1) lines
//   curve masks                                   number line n, then n+1 number lines
//   analysis rows                                 number line n, then 3 x (n+1) lines
//   spare list                                    number line n, then n+1 lines
//   "0,0,0,0" and one empty line
//
// A number line is a blank (or "-"), the digits and one blank. Fields end at a comma or
// a line end; the attribute text of a component and the text of a label run to the end
// of their line, commas included. There is no quoting.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/field_input.h"

namespace qlx::formats {

inline constexpr std::array<std::string_view, 3> kCircuitHeader = {"1", "Quoralinx III", "Vextorine Devices"};
inline constexpr std::string_view kCircuitTrailer = "0,0,0,0";

// What the converter writes: entries of each list.
inline constexpr int kTransientEntries = 8;
inline constexpr int kAcEntries = 11;
inline constexpr int kDcEntries = 10;
inline constexpr int kCurveFields = 4;  // rows of the curve table: letter, expression, range, spare
inline constexpr int kCurves = 10;      // entries of each row
inline constexpr int kCurveMaskEntries = 4;
inline constexpr int kAnalysisRows = 3;  // transient, AC, DC
inline constexpr int kAnalysisRowEntries = 6;
inline constexpr int kSpareEntries = 4;
// P of a kind without pins: no node numbers follow.
inline constexpr int kNoPins = -1;

// The blocks in file order.
inline constexpr int kTransientBlock = 0;
inline constexpr int kAcBlock = 1;
inline constexpr int kDcBlock = 2;

// One component record. Its kind name, text and nodes are kept in its CircuitFile's
// shared storage (one text pool and one node buffer per file, no allocation per
// record); read them through the file: kind_name(c), text(c), nodes(c). The numbers
// are 16-bit, as the file's number fields are.
struct CircuitComponentRecord {
  // The kind name and the attribute text stand one after the other in the text pool:
  // the name from kind_at to text_at, the text from text_at on for text_size.
  std::uint32_t kind_at = 0;
  std::uint32_t text_at = 0;
  std::uint32_t text_size = 0;
  std::uint32_t nodes_at = 0;  // nodes: first index and count in the node buffer
  std::uint32_t node_count = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t orientation = 0;
  std::int16_t last_pin = kNoPins;  // P: the number of pins minus 1

  std::uint32_t kind_size() const { return text_at - kind_at; }
};

struct CircuitLabelRecord {
  int x = 0;
  int y = 0;
  int node = -1;  // -1: the label touches no node
  std::string text;
};

struct CircuitFile {
  std::string library_name;
  std::vector<CircuitComponentRecord> components;
  // Nodes of pins 0..P of each record; a reader keeps the first ones only
  // (CircuitReadLimits::pins).
  std::span<const std::int16_t> nodes(const CircuitComponentRecord& c) const {
    return std::span<const std::int16_t>(component_nodes).subspan(c.nodes_at, c.node_count);
  }
  std::string_view kind_name(const CircuitComponentRecord& c) const {
    return std::string_view(component_texts).substr(c.kind_at, c.kind_size());
  }
  std::string_view text(const CircuitComponentRecord& c) const {
    return std::string_view(component_texts).substr(c.text_at, c.text_size);
  }
  // Appends a record; its numbers are taken as 16-bit numbers.
  void add_component(std::string_view kind_name, int x, int y, int orientation, int last_pin,
                     std::span<const int> nodes, std::string_view text);
  // The shared storage of the records: kind names and texts one after another, and
  // the nodes of every record.
  std::string component_texts;
  std::vector<std::int16_t> component_nodes;
  std::vector<CircuitLabelRecord> labels;
  // The analysis part, read only for a circuit analysed on its own.
  std::array<std::vector<std::string>, 3> blocks;          // transient, AC, DC
  std::array<std::string, 3> option_letters;               // transient, AC, DC
  std::vector<std::vector<std::string>> curve_table;        // [row][entry]
  std::vector<int> curve_masks;
  // Written by the converter; no reader uses them.
  std::vector<std::vector<std::string>> analysis_rows;      // kAnalysisRows rows
  std::vector<std::string> spare;
};

// How far a file is read.
enum class CircuitPart {
  kComponents,  // library name, components and node labels: a subcircuit
  kAnalysis,    // and the blocks, option letters, curve table and masks: a main circuit
  kWhole,       // and the analysis rows and the spare list
};

// A reader keeps at most this many entries of each list; further entries are counted
// as far as the file holds them. Within the kept entries, entries past the end of the
// file read as empty (0 for a number), so a count larger than the file costs no more
// than the kept entries. Components are read while the file holds them. The defaults
// hold everything the converter writes.
struct CircuitReadLimits {
  int pins = 8;
  int labels = 1 << 15;  // every count a number line can hold
  int block_entries = 16;
  int curve_rows = kCurveFields;
  int curve_entries = kCurves;
  int curve_masks = kCurveMaskEntries;
};

struct CircuitRead {
  CircuitFile file;
  int labels_left_out = 0;
  std::array<int, 3> block_entries_left_out{};
  int curve_entries_left_out = 0;  // of the curve table and the masks
};

// The position fields as the file holds them, for a reader that tells a field that is
// no whole number from the number read out of it (a drawing marks such components):
// X, Y and R of each component read, X and Y of each node label kept.
struct CircuitPlacementText {
  std::vector<std::array<std::string, 3>> components;
  std::vector<std::array<std::string, 2>> labels;
};

// With `placement_text`, the position fields are kept there as well.
CircuitRead read_circuit_file(console::TextReader& in, CircuitPart part, const CircuitReadLimits& limits = {},
                              CircuitPlacementText* placement_text = nullptr);

// The 0-based pin of a subcircuit that a node label's text names: "PIN" followed by a
// whole number from 1 to 8, leading zeros allowed (PIN3 and PIN03 are pin 3); -1 for
// any other text.
int pin_of_label_text(std::string_view text);

// A number line's number without its line end: " 12 ", "-5 ".
std::string circuit_number_form(int n);

// The whole file, every line ended by CR LF.
std::string circuit_file_text(const CircuitFile& file);

// Writes a circuit file's text part by part in file order: the head, the component
// records, the node label records, then the analysis part. The text is built in one
// buffer that keeps its size from file to file, so a run of many files allocates it
// once; numbers are written in place.
class CircuitFileWriter {
 public:
  // Drops the text written so far and writes the header lines and the library name.
  void start(std::string_view library_name);
  // The number line of the component list; `count` records follow.
  void component_count(int count);
  // One component record. `nodes` holds the nodes of pins 0..last_pin as far as it
  // reaches; missing ones are written as 0.
  void component(std::string_view kind_name, int x, int y, int orientation, int last_pin,
                 std::span<const int> nodes, std::string_view text);
  // The line 0 after the components and the number line of the label list.
  void label_count(int count);
  void label(int x, int y, int node, std::string_view text);
  // The blocks, option letters, curve table, curve masks, analysis rows and spare
  // list of `file`, and the closing lines.
  void analysis(const CircuitFile& file);

  std::string_view text() const { return {buffer_.get(), size_}; }

 private:
  // Room for n more characters at the end of the text.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return buffer_.get() + size_;
  }
  // A larger buffer, with room for n more characters.
  void grow(std::size_t n);
  void line(std::string_view t);
  void number_line(int n);
  void list(const std::vector<std::string>& entries);

  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace qlx::formats

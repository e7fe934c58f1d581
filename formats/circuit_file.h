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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
// shared storage (one buffer of texts and one of nodes per file, no allocation per
// record); read them through the file: kind_name(c), text(c), nodes(c). The numbers
// are 16-bit, as the file's number fields are.
struct CircuitComponentRecord {
  std::uint32_t kind_name = 0;  // the entry of CircuitFile::kind_names
  std::uint32_t text_at = 0;    // the attribute text in the file's texts
  std::uint32_t text_size = 0;
  std::uint32_t nodes_at = 0;  // nodes: first index and count in the node buffer
  std::uint32_t node_count = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t orientation = 0;
  std::int16_t last_pin = kNoPins;  // P: the number of pins minus 1
};

struct CircuitLabelRecord {
  int x = 0;
  int y = 0;
  int node = -1;  // -1: the label touches no node
  std::string text;
};

// A kind name's place in the file's texts.
struct CircuitKindName {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};

// Characters that a resize leaves as they were, unfilled, for a store whose new
// characters are all written at once after it grows.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using CircuitTexts = std::vector<char, UnfilledAllocator<char>>;

struct CircuitFile {
  std::string library_name;
  std::vector<CircuitComponentRecord> components;
  // Nodes of pins 0..P of each record; a reader keeps the first ones only
  // (CircuitReadLimits::pins).
  std::span<const std::int16_t> nodes(const CircuitComponentRecord& c) const {
    return std::span<const std::int16_t>(component_nodes).subspan(c.nodes_at, c.node_count);
  }
  // The places of a record lie within the texts: they are taken without a check.
  std::string_view kind_name(const CircuitComponentRecord& c) const {
    const CircuitKindName& name = kind_names[c.kind_name];
    return std::string_view(texts.data() + name.at, name.size);
  }
  std::string_view text(const CircuitComponentRecord& c) const {
    return std::string_view(texts.data() + c.text_at, c.text_size);
  }
  // Appends a record; its numbers are taken as 16-bit numbers.
  void add_component(std::string_view kind_name, int x, int y, int orientation, int last_pin,
                     std::span<const int> nodes, std::string_view text);
  // The storage of the records. Their kind names and texts stand in `texts`: a copy of
  // those of the file read, then those add_component appended (a read copies them in
  // blocks into texts grown unfilled). Each kind name read is
  // listed once in kind_names, in the order the records first name it (an empty name
  // too; add_component lists one entry per record), and every record names its entry.
  CircuitTexts texts;
  std::vector<CircuitKindName> kind_names;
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
  // false: the X, Y and R fields of the component records and the X and Y fields of
  // the node labels are passed without being converted (they read as 0), for a reader
  // that does not use them.
  bool positions = true;
};

struct CircuitRead {
  CircuitFile file;
  // Records whose pins go beyond the nodes kept (CircuitReadLimits::pins).
  int components_with_pins_left_out = 0;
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

// With `placement_text`, the position fields are kept there as well. The file keeps a
// copy of its records' kind names and texts; the reader is padded (TextReader::pad).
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

// The writer's pieces of text, inline so that the component records, most of a circuit
// file, are written without a call per field.
namespace circuit_text {

// The record fields -99 .. 999 as text with the comma that ends them: the characters,
// then their count in the last of eight bytes. Positions, orientations, pin counts and
// nodes, most of the numbers of a circuit file, are among them.
inline constexpr int kSmallFieldMin = -99;
inline constexpr int kSmallFieldEnd = 1000;
inline constexpr auto kSmallFields = [] {
  std::array<std::array<char, 8>, kSmallFieldEnd - kSmallFieldMin> fields{};
  for (int n = kSmallFieldMin; n < kSmallFieldEnd; ++n) {
    auto& text = fields[static_cast<std::size_t>(n - kSmallFieldMin)];
    char digits[3];
    int count = 0;
    for (int v = n < 0 ? -n : n; count == 0 || v != 0; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
    std::size_t length = 0;
    if (n < 0) text[length++] = '-';
    while (count > 0) text[length++] = digits[--count];
    text[length++] = ',';
    text[7] = static_cast<char>(length);
  }
  return fields;
}();

// The decimal digits of n (a minus sign first when negative) and a comma written at p;
// returns the end. Every caller has room for 12 characters: a small number is stored as
// its eight bytes at once, and the bytes past its text are covered by what is written
// next or lie past the text's end.
// Inlined: it writes most of the bytes of a circuit file.
[[gnu::always_inline]] inline char* put_field(char* p, int n) {
  // Taken without a sign, n - kSmallFieldMin cannot overflow.
  const unsigned index = static_cast<unsigned>(n) - static_cast<unsigned>(kSmallFieldMin);
  if (index < static_cast<unsigned>(kSmallFieldEnd - kSmallFieldMin)) {
    const std::array<char, 8>& text = kSmallFields[index];
    std::memcpy(p, text.data(), 8);
    return p + text[7];
  }
  unsigned magnitude = static_cast<unsigned>(n);
  if (n < 0) {
    *p++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *p++ = digits[--count];
  *p++ = ',';
  return p;
}

// The digits of n without the comma; room for 12 characters as for put_field.
[[gnu::always_inline]] inline char* put_int(char* p, int n) { return put_field(p, n) - 1; }

// "R,P," for the orientation codes 0..7 and the last pins -1..7 that every shape has,
// laid out as the small fields.
inline constexpr int kPlacementOrientations = 8;
inline constexpr int kPlacementLastPins = 9;  // -1 .. 7
inline constexpr auto kPlacementFields = [] {
  std::array<std::array<char, 8>, kPlacementOrientations * kPlacementLastPins> fields{};
  for (int r = 0; r < kPlacementOrientations; ++r) {
    for (int last = -1; last < kPlacementLastPins - 1; ++last) {
      auto& text = fields[static_cast<std::size_t>(r * kPlacementLastPins + last + 1)];
      const auto& orientation = kSmallFields[static_cast<std::size_t>(r - kSmallFieldMin)];
      const auto& pin = kSmallFields[static_cast<std::size_t>(last - kSmallFieldMin)];
      std::size_t length = 0;
      for (int i = 0; i < orientation[7]; ++i) text[length++] = orientation[static_cast<std::size_t>(i)];
      for (int i = 0; i < pin[7]; ++i) text[length++] = pin[static_cast<std::size_t>(i)];
      text[7] = static_cast<char>(length);
    }
  }
  return fields;
}();

// The orientation and last pin fields "R,P," at p; room for 24 characters as for two
// put_field calls.
[[gnu::always_inline]] inline char* put_placement(char* p, int orientation, int last_pin) {
  const unsigned r = static_cast<unsigned>(orientation);
  const unsigned pin = static_cast<unsigned>(last_pin + 1);
  if (r < static_cast<unsigned>(kPlacementOrientations) && pin < static_cast<unsigned>(kPlacementLastPins)) {
    const std::array<char, 8>& text = kPlacementFields[r * kPlacementLastPins + pin];
    std::memcpy(p, text.data(), 8);
    return p + text[7];
  }
  return put_field(put_field(p, orientation), last_pin);
}

inline constexpr std::size_t kIntChars = 11;

// A number line's number: a blank before a number that has no minus sign, one after.
[[gnu::always_inline]] inline char* put_number_form(char* p, int n) {
  if (n >= 0) *p++ = ' ';
  p = put_int(p, n);
  *p++ = ' ';
  return p;
}

// Copies n characters, W <= n <= 2W, as two blocks of W that overlap in the middle:
// nothing outside the text is read.
template <std::size_t W>
[[gnu::always_inline]] inline void copy_overlapping(char* p, const char* s, std::size_t n) {
  char head[W], tail[W];
  std::memcpy(head, s, W);
  std::memcpy(tail, s + n - W, W);
  std::memcpy(p, head, W);
  std::memcpy(p + n - W, tail, W);
}

// The text at p. Kind names and attribute texts are short: up to 32 characters they
// are copied inline in place of a call.
[[gnu::always_inline]] inline char* put_text(char* p, std::string_view t) {
  const char* s = t.data();
  const std::size_t n = t.size();
  if (n < 8) {
    if (n >= 4) {
      copy_overlapping<4>(p, s, n);
    } else if (n > 0) {
      p[0] = s[0];
      p[n / 2] = s[n / 2];
      p[n - 1] = s[n - 1];
    }
  } else if (n < 16) {
    copy_overlapping<8>(p, s, n);
  } else if (n <= 32) {
    copy_overlapping<16>(p, s, n);
  } else {
    std::memcpy(p, s, n);
  }
  return p + n;
}

[[gnu::always_inline]] inline char* put_line_end(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// A kind name's line, the name and its line end, padded with zero bytes to a block
// that is copied whole: a writer of many records of few kinds makes it once per kind.
// Its size is 0 for a name too long for the block, whose line is then written from the
// name.
inline constexpr std::size_t kKindLineBlock = 32;
struct KindLine {
  std::array<char, kKindLineBlock> block{};
  std::size_t size = 0;
};
inline KindLine kind_line(std::string_view name) {
  KindLine line;
  if (name.size() + 2 > kKindLineBlock) return line;
  std::memcpy(line.block.data(), name.data(), name.size());
  line.size = static_cast<std::size_t>(put_line_end(line.block.data() + name.size()) - line.block.data());
  return line;
}

}  // namespace circuit_text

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
                 std::span<const int> nodes, std::string_view text) {
    component(circuit_text::KindLine{}, kind_name, x, y, orientation, last_pin, nodes, text);
  }
  // The same with the kind name's line made before (circuit_text::kind_line(kind_name)).
  void component(const circuit_text::KindLine& kind_line, std::string_view kind_name, int x, int y,
                 int orientation, int last_pin, std::span<const int> nodes, std::string_view text);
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

// Inlined into the caller's loop over the components: the record is most of the file.
[[gnu::always_inline]] inline void CircuitFileWriter::component(const circuit_text::KindLine& kind_line,
                                                               std::string_view kind_name, int x, int y,
                                                               int orientation, int last_pin,
                                                               std::span<const int> nodes, std::string_view text) {
  using namespace circuit_text;
  // The kind name line, then X,Y,R,P, the nodes of pins 0..P and the text on one line.
  const std::size_t pins = last_pin >= 0 ? static_cast<std::size_t>(last_pin) + 1 : 0;
  char* p = room(std::max(kind_name.size() + 2, kKindLineBlock) + text.size() + (4 + pins) * (kIntChars + 1) + 2);
  if (kind_line.size != 0) {
    std::memcpy(p, kind_line.block.data(), kKindLineBlock);
    p += kind_line.size;
  } else {
    p = put_line_end(put_text(p, kind_name));
  }
  p = put_field(p, x);
  p = put_field(p, y);
  p = put_placement(p, orientation, last_pin);
  const std::size_t given = std::min(pins, nodes.size());
  for (std::size_t k = 0; k < given; ++k) p = put_field(p, nodes[k]);
  for (std::size_t k = given; k < pins; ++k) p = put_field(p, 0);
  p = put_line_end(put_text(p, text));
  size_ = static_cast<std::size_t>(p - buffer_.get());
}

// Inlined as the component record is, into the caller's loop over the labels.
[[gnu::always_inline]] inline void CircuitFileWriter::label(int x, int y, int node, std::string_view text) {
  using namespace circuit_text;
  char* p = room(text.size() + 3 * (kIntChars + 3) + 2);
  p = put_number_form(p, x);
  *p++ = ',';
  p = put_number_form(p, y);
  *p++ = ',';
  p = put_number_form(p, node);
  *p++ = ',';
  p = put_line_end(put_text(p, text));
  size_ = static_cast<std::size_t>(p - buffer_.get());
}

}  // namespace qlx::formats

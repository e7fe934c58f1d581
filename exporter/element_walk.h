// The element walk: gives every component of a loaded circuit its SPICE element name
// and its nodes in SPICE order, substitutes named library values, records inductors
// and fills the branch table, then hands the circuit to the element pass.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exporter/data/circuit_model.h"
#include "exporter/data/status.h"
#include "exporter/ngspice_names.h"
#include "exporter/sources.h"
#include "exporter/text_slots.h"
#include "formats/definitions.h"

namespace qlx::exporter {

struct RunContext;

// SPICE element letters; a name counter per letter, indexed the same way.
inline constexpr std::string_view kLetterTable = "GFEHDQMLRVCTIXJKWS";
enum LetterIndex : int {
  kLetterG = 0, kLetterF, kLetterE, kLetterH, kLetterD, kLetterQ, kLetterM, kLetterL,
  kLetterR, kLetterV, kLetterC, kLetterT, kLetterI, kLetterX, kLetterJ, kLetterK,
  kLetterW, kLetterS,
};
using NameCounters = std::array<int, 21>;

// "%s/%d/%d" entries (element name, node, node) of the elements that join two nodes,
// indexed for branch_lookup (sources.h) by the node pair the numbers of an entry's node
// text name and by that text. The texts are kept one after another in one buffer that
// the next walk reuses.
class BranchTable {
 public:
  BranchTable() = default;
  BranchTable(std::initializer_list<std::string_view> entries);

  // Adds the entry "name/node1/node2".
  void add(std::string_view name, std::int16_t node1, std::int16_t node2);
  // Adds an entry of any text.
  void add(std::string_view entry);
  void clear();
  int size() const { return static_cast<int>(entries_.size()); }
  std::string_view entry(int entry) const;
  // Copies of the entries' texts in table order.
  std::vector<std::string> entries() const;
  // The element name of an entry: what comes before its first '/'.
  std::string_view name(int entry) const;
  // The node text of an entry: what follows its first '/'.
  std::string_view node_text(int entry) const;
  // The first entry (in table order) whose node text read as "n1/n2" names the pair
  // (a, b) in either order, and the next one after an entry of that pair; -1 for none.
  int first_numbered(int a, int b) const;
  int next_numbered(int entry) const { return entries_[static_cast<std::size_t>(entry)].next_numbered; }
  // The first entry whose node text, trailing blanks removed, is `text`; -1 for none.
  int first_with_text(std::string_view text) const;

 private:
  struct Entry {
    std::uint32_t start = 0;  // in text_
    std::uint32_t size = 0;
    std::uint32_t slash = 0;  // index of the first '/' in the entry; size when none
    std::uint32_t trimmed = 0;  // size of the node text without trailing blanks
    std::uint64_t pair = 0;   // the node pair the node text's numbers name
    int next_numbered = -1;   // the next entry of the same pair
    int last_numbered = -1;   // for the first entry of a pair: the last one so far
    // For an entry added by its name and nodes, the two nodes in order (its node text
    // is their text); kNotWritten for one added as a text.
    std::uint64_t written_pair = ~std::uint64_t{0};
  };
  static constexpr std::uint64_t kNotWritten = ~std::uint64_t{0};
  // The first entry added by its nodes with the pair of `written_pair` key; -1 for none.
  int first_written(std::uint64_t key) const;
  void index_last(std::size_t slash);
  void index_last(std::size_t slash, std::uint64_t pair, std::size_t trimmed);

  std::string text_;
  std::vector<Entry> entries_;
  TextSlots by_pair_;    // the first entry of each node pair
  TextSlots by_text_;    // the first entry of each trimmed node text, of those added as texts
  TextSlots by_written_pair_;  // the first entry of each node pair in order, of those added by nodes
};

// An inductor of the circuit being walked: its attribute text before any RLC
// replacement (trailing blanks removed) and its component index.
struct InductorEntry {
  std::string name;
  int component = 0;
};

// The element names given so far in one walk, kept by their upper-case form: SPICE
// reads names ignoring case, so R10k and R10K would be one element.
class TakenNames {
 public:
  void clear();
  // Adds the name unless it is taken (or empty); true when it was added.
  bool add(std::string_view name);
  bool contains(std::string_view name) const;

 private:
  // The entry of an upper-case form; -1 for none.
  int find(std::string_view upper, std::uint64_t hash) const;

  std::string text_;  // the upper-case forms one after another
  std::vector<std::pair<std::uint32_t, std::uint32_t>> names_;  // start and size in text_
  TextSlots index_;
};

// Each kind's SPICE pin order (ComponentDefinitions::spice_pins), taken once per walk.
class SpicePinOrders {
 public:
  void clear() { known_.fill(false); }
  const std::array<int, formats::kPinOrderChars>& of(const formats::ComponentDefinitions& definitions, int kind) {
    if (kind < 0 || kind > formats::kMaxKinds) {
      other_ = definitions.spice_pins(kind);
      return other_;
    }
    const auto k = static_cast<std::size_t>(kind);
    if (!known_[k]) {
      orders_[k] = definitions.spice_pins(kind);
      known_[k] = true;
    }
    return orders_[k];
  }

 private:
  std::array<std::array<int, formats::kPinOrderChars>, formats::kMaxKinds + 1> orders_{};
  std::array<bool, formats::kMaxKinds + 1> known_{};
  std::array<int, formats::kPinOrderChars> other_{};
};

struct WalkTables {
  NameCounters name_counters{};          // zeroed once per run
  TakenNames taken_names;                // names of the components walked so far
  BranchTable main_branches;             // while the main circuit is walked
  BranchTable subcircuit_branches;       // reset at every walk
  std::vector<InductorEntry> inductors;  // reset at every walk
  NgspiceNames plain_names;              // per deck, where the dialect changes names
  SpicePinOrders spice_pins;             // reset at every walk
  LabelIndex main_labels;                // the main circuit's labels, at every walk
};

// Names and maps components 1..count of the cell, then runs the element pass for
// (cell, slot). Comments about what the circuit reader could not store come first.
// Ends at once when a library file fails to load (the failure names it) or a deck
// write fails.
Status walk_elements(RunContext& ctx, int cell, int slot);

// The letter followed by its counter after adding 1 ("%c%d"): R1, Q12.
std::string generated_name(NameCounters& counters, int letter_index);
// The same name appended to `out`.
void append_generated_name(std::string& out, NameCounters& counters, int letter_index);

// The text with the letter put in front unless it already begins with it.
std::string prefix_letter(char letter, std::string_view text);

// The derived name of component i from a text, stored as its element name: the text
// with the letter in front; a generated name when its second and last characters are
// digits; else "A" appended until none of the taken names (those of the earlier
// components 1..i-1) is the name, compared ignoring ASCII case, and the name is then
// added to them. Returns whether it was added (false for a generated name).
bool derived_name(NameCounters& counters, TakenNames& taken, CircuitModel& circuit, int letter_index,
                  std::string_view text, int component);

}  // namespace qlx::exporter

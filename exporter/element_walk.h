// The element walk: gives every component of a loaded circuit its SPICE element name
// and its nodes in SPICE order, substitutes named library values, records inductors
// and fills the branch table, then hands the circuit to the element pass.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/name_table.h"
#include "exporter/data/circuit_model.h"
#include "exporter/data/kinds.h"
#include "exporter/data/status.h"
#include "exporter/key_index.h"
#include "exporter/line_piece.h"
#include "exporter/ngspice_names.h"
#include "exporter/sources.h"
#include "exporter/text_slots.h"
#include "formats/definitions.h"
#include "formats/library.h"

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
// text name and by that text. An entry added by its name and nodes keeps the name and
// the two numbers, its text made only when asked for; an entry added as a text keeps
// the text. A name of up to 16 bytes without a '/' is kept in its entry; longer names
// and texts are kept one after another in one buffer that the next walk reuses.
class BranchTable {
 public:
  BranchTable() = default;
  BranchTable(std::initializer_list<std::string_view> entries);

  // Room for the node text of an entry added by its nodes ("-32768/-32768").
  using NodeTextBuffer = std::array<char, 16>;

  // Adds the entry "name/node1/node2". Inlined: the walk adds one for most components.
  [[gnu::always_inline]] void add(std::string_view name, std::int16_t node1, std::int16_t node2) {
    // An element name is a few characters: kept in its entry, its bytes packed in two
    // words, which also tell at once that it has no '/'.
    if (name.size() <= kKeptName) {
      const console::PackedName packed = console::pack_name(name);
      if (!has_slash(packed)) {
        Entry& added = entries_.emplace_back();
        std::memcpy(added.name.data(), &packed.low, 8);
        std::memcpy(added.name.data() + 8, &packed.high, 8);
        // The node text is the two numbers as written, which read back as themselves
        // and end in a digit.
        added.size = static_cast<std::uint32_t>(name.size());
        added.by_nodes = true;
        added.node1 = node1;
        added.node2 = node2;
        index_last(name.size(), pair_key(node1, node2));
        return;
      }
    }
    add_with_text(name, node1, node2);
  }
  // Adds an entry of any text.
  void add(std::string_view entry);
  void clear();
  int size() const { return static_cast<int>(entries_.size()); }
  // The text of an entry.
  std::string entry(int entry) const;
  // Copies of the entries' texts in table order.
  std::vector<std::string> entries() const;
  // The element name of an entry: what comes before its first '/'.
  std::string_view name(int entry) const;
  // The node text of an entry: what follows its first '/' (empty when there is none),
  // made in `buffer` for an entry added by its nodes.
  std::string_view node_text(int entry, NodeTextBuffer& buffer) const;
  std::string node_text(int entry) const;
  // The first entry (in table order) whose node text read as "n1/n2" names the pair
  // (a, b) in either order, and the next one after an entry of that pair; -1 for none.
  int first_numbered(int a, int b) const;
  int next_numbered(int entry) const { return entries_[static_cast<std::size_t>(entry)].next_numbered; }
  // Whether the entry was added by its name and nodes (its node text is the two
  // numbers as written).
  bool added_by_nodes(int entry) const { return entries_[static_cast<std::size_t>(entry)].by_nodes; }
  // The first entry whose node text, trailing blanks removed, is `text`; -1 for none.
  int first_with_text(std::string_view text) const;

 private:
  static constexpr std::size_t kKeptName = 16;
  struct Entry {
    std::uint32_t start = 0;  // in text_: the entry's text, or the name of one added by nodes
    std::uint32_t size = 0;
    std::array<char, kKeptName> name{};  // the name of one added by nodes, when name_kept
    std::uint32_t slash = 0;  // index of the first '/' in the entry; size when none
    std::uint32_t trimmed = 0;  // size of the node text without trailing blanks
    int next_numbered = -1;   // the next entry of the same pair
    int last_numbered = -1;   // for the first entry of a pair: the last one so far
    bool by_nodes = false;    // added by its name and nodes: its node text is theirs
    std::int16_t node1 = 0;
    std::int16_t node2 = 0;
  };
  // Whether the entry's name is in `name`, not in text_: an entry added by its nodes
  // whose name fits there.
  static bool name_kept(const Entry& e) { return e.by_nodes && e.size <= kKeptName; }
  // The text of an entry, where it stands: the name of one added by its nodes.
  std::string_view stored_text(const Entry& e) const;
  // The node text of an entry added as a text, where it stands.
  std::string_view stored_node_text(const Entry& e) const;
  // The first entry added as a text whose node text, trailing blanks removed, is `text`;
  // -1 for none.
  int first_stored_with_text(std::string_view text) const;
  // The same, given the text's hash.
  int first_stored_with_text(std::string_view text, std::uint64_t hash) const;
  // The first entry of a node pair (pair_key), in table order; -1 for none.
  int first_of_pair(std::uint64_t pair) const;
  // The first entry added by its nodes with these two nodes in this order; -1 for none.
  int first_by_nodes(std::int16_t node1, std::int16_t node2) const;
  // The key of the node pair (a, b) in either order.
  static std::uint64_t pair_key(int a, int b) {
    const auto low = static_cast<std::uint32_t>(a < b ? a : b);
    const auto high = static_cast<std::uint32_t>(a < b ? b : a);
    return (static_cast<std::uint64_t>(low) << 32) | high;
  }
  // Whether a byte of the packed name is a '/' (its zero bytes past the end are not).
  static bool has_slash(const console::PackedName& name) {
    using console::packed_detail::zero_bytes;
    // A byte of the name xored with '/' in every byte is zero where the name has a '/'.
    constexpr std::uint64_t kSlashes = 0x0101010101010101ull * '/';
    return (zero_bytes(name.low ^ kSlashes) | zero_bytes(name.high ^ kSlashes)) != 0;
  }
  // add of a name that is not kept in its entry: a long one, or one with a '/'.
  void add_with_text(std::string_view name, std::int16_t node1, std::int16_t node2);
  void index_last(std::size_t slash);
  // index_last of an entry added as a text whose slash and trimmed size are set, whose
  // node text's numbers read as `pair`.
  void index_text_entry(std::pair<int, int> pair);
  // Puts the entry just added on the chain of its node pair.
  [[gnu::always_inline]] void index_last(std::size_t slash, std::uint64_t pair) {
    const int index = size() - 1;
    Entry& added = entries_.back();
    added.slash = static_cast<std::uint32_t>(slash);
    const auto head = static_cast<int>(by_pair_.find_or_add(pair, static_cast<std::uint32_t>(index)));
    if (head == index) {
      added.last_numbered = index;
    } else {
      Entry& chain = entries_[static_cast<std::size_t>(head)];
      entries_[static_cast<std::size_t>(chain.last_numbered)].next_numbered = index;
      chain.last_numbered = index;
    }
  }

  std::string text_;
  std::vector<Entry> entries_;
  NumberIndex by_pair_;  // the first entry of each node pair
  TextSlots by_text_;    // the first entry of each trimmed node text, of those added as texts
};

// An inductor of the circuit being walked: its attribute text before any RLC
// replacement (trailing blanks removed) and its component index.
struct InductorEntry {
  std::string name;
  int component = 0;
};

// The element names given so far in one walk, kept by their upper-case form: SPICE
// reads names ignoring case, so R10k and R10K would be one element. A name of up to 16
// bytes is kept packed in two words (console::PackedName) in an open-addressing table
// whose slots carry the number of the walk that filled them, so clearing touches no
// slot; a longer name is kept as text beside it.
class TakenNames {
 public:
  void clear();
  // Adds the name unless it is taken (or empty); true when it was added.
  bool add(std::string_view name);
  // The same for a name of 1..16 bytes given packed.
  bool add_packed(const console::PackedName& name, std::size_t size) {
    return add_upper({console::upper_word(name.low), console::upper_word(name.high)}, size);
  }
  // The same for the packed upper-case form of a name of 1..16 bytes. Inlined: the walk
  // adds a name for most components that are not given a generated one.
  [[gnu::always_inline]] bool add_upper(const console::PackedName& upper, std::size_t size) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[slot_of(upper, size)];
    if (slot.walk == walk_) return false;
    slot = {upper.low, upper.high, static_cast<std::uint32_t>(size), walk_};
    ++used_;
    return true;
  }
  bool contains(std::string_view name) const;

 private:
  struct Slot {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint32_t size = 0;
    std::uint32_t walk = 0;  // the walk that filled the slot; another walk's slot is empty
  };
  // The slot of the packed upper-case form, or the empty one where it would go.
  [[gnu::always_inline]] std::size_t slot_of(const console::PackedName& upper, std::size_t size) const {
    // Read through locals: the slots are not written while one is sought.
    const Slot* const slots = slots_.data();
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t walk = walk_;
    std::size_t at = static_cast<std::size_t>(console::packed_name_hash(upper, size) >> 32) & mask;
    while (slots[at].walk == walk && !(slots[at].low == upper.low && slots[at].high == upper.high && slots[at].size == size))
      at = (at + 1) & mask;
    return at;
  }
  void grow();
  bool add_long(std::string_view name);
  // The entry of a long upper-case form; -1 for none.
  int find_long(std::string_view upper, std::uint64_t hash) const;

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::uint32_t walk_ = 1;
  std::string text_;  // the upper-case forms of the long names one after another
  std::vector<std::pair<std::uint32_t, std::uint32_t>> names_;  // start and size in text_
  TextSlots index_;
};

// What the walk and the element pass take from a kind, worked out the first time the
// kind is met in the run (the kind table stays as it is for the run, whose start
// clears the plans): its element class row, the index of its
// class's letter in the letter table, and for each SPICE node position 0..3 where its
// node comes from:
// the pin row 0..7 whose node it takes (the kind's SPICE pin order applied to the
// class's rows), kGround, or the position itself when it keeps its node.
class KindPlans {
 public:
  // Past the pin rows: the ground node that map_pins puts beside the pins' nodes.
  static constexpr std::int8_t kGround = kPinRows;
  struct Plan {
    const formats::ElementClassRow* row = nullptr;
    int letter = -1;  // -1 for a letter the table does not hold
    std::array<std::int8_t, 4> sources{0, 1, 2, 3};
    // Whether some position takes another node than its own: the pins are then moved.
    bool moves_nodes = false;
  };

  void clear() { known_.fill(false); }
  const Plan& of(const KindTable& kinds, int kind) {
    if (kind < 0 || kind > formats::kMaxKinds) {
      other_ = make(kinds, kind);
      return other_;
    }
    const auto k = static_cast<std::size_t>(kind);
    if (!known_[k]) {
      plans_[k] = make(kinds, kind);
      known_[k] = true;
    }
    return plans_[k];
  }

 private:
  static Plan make(const KindTable& kinds, int kind);

  std::array<Plan, formats::kMaxKinds + 1> plans_{};
  std::array<bool, formats::kMaxKinds + 1> known_{};
  Plan other_;
};

// The text "  n" of each node number n (as append_int writes it), made the first time
// the node is written and kept for the run: a node list is then an 8-byte copy per
// node. The text of a node 0..32767 ("  32767" the longest) takes at most seven bytes
// of its word, and the highest byte holds its size, so a zero word is a text not made
// yet. A negative node (no net) is not kept; its text ("  -32768") may take all eight.
class NodeTexts {
 public:
  static constexpr std::size_t kMostNodes = 8;
  // Room that write needs at `out`: a word past the last text.
  static constexpr std::size_t kRoom = kMostNodes * 8 + 8;

  // Writes "  n" for each of the nodes (at most kMostNodes), then one blank, at `out`,
  // which has kRoom bytes; returns the end.
  char* write(char* out, const std::int16_t* nodes, std::size_t count) {
    // Each text is copied as a whole word and the end moved on by its size. The table
    // is read through locals: a store through a char may alias the vector's own
    // members, which would then be loaded again for every node.
    const std::uint64_t* texts = texts_.data();
    std::size_t known = texts_.size();
    for (std::size_t k = 0; k < count && k < kMostNodes; ++k) {
      // A negative node, taken as unsigned, is past every kept one.
      const auto node = static_cast<std::uint16_t>(nodes[k]);
      const std::uint64_t word = node < known ? texts[node] : 0;
      if (word == 0) {
        out = write_new(out, nodes[k]);
        texts = texts_.data();
        known = texts_.size();
        continue;
      }
      std::memcpy(out, &word, 8);
      out += word >> 56;
    }
    *out++ = ' ';
    return out;
  }
  // The same appended to the line.
  void append(std::string& line, const std::int16_t* nodes, std::size_t count) {
    char text[kRoom];
    line.append(text, static_cast<std::size_t>(write(text, nodes, count) - text));
  }

 private:
  // Writes the text of a node not known yet, as write does, and keeps it unless the
  // node is negative.
  char* write_new(char* out, std::int16_t node);

  std::vector<std::uint64_t> texts_;  // by node 0..; the bytes of "  n", its size on top
};

// The part of an element line that comes from a library record alone (a transistor's
// geometry, a source's waveform values), made the first time the record is met and kept
// for the run: a parameter file, once loaded, stays as it is and where it is for the
// whole run, so its address and the record number name the same values every time.
// Each element class that keeps texts here has a table of its own.
class RecordTexts {
 public:
  enum Table : std::uint8_t { kMosGeometry, kPulseValues, kSineValues, kSineWarning, kPolyValues, kTables };
  struct Text {
    bool made = false;
    std::uint8_t flags = 0;  // what the line takes from the record beside the text
    std::string text;
  };

  // The text of the record in the file for the table, made false the first time for
  // the caller to fill in. For no file or a record outside it, a scratch text, emptied,
  // that the caller fills in every time. The reference is good until the next call.
  Text& of(Table table, const formats::ParameterFile* file, int record) {
    if (file == nullptr || record < 0 || record >= kRecords) {
      scratch_.made = false;
      scratch_.flags = 0;
      scratch_.text.clear();
      return scratch_;
    }
    const auto at = static_cast<std::size_t>(record);
    for (Entry& entry : entries_)
      if (entry.file == file && entry.table == table) return entry.texts[at];
    Entry& added = entries_.emplace_back();
    added.file = file;
    added.table = table;
    return added.texts[at];
  }

 private:
  static constexpr int kRecords = formats::kRecordsPerKind;
  struct Entry {
    const formats::ParameterFile* file = nullptr;
    Table table = kMosGeometry;
    std::array<Text, kRecords> texts{};
  };
  std::vector<Entry> entries_;  // a few: one per table and parameter file used
  Text scratch_;
};

// The last name generated for each letter, kept as its text: the next one is nearly
// always that of the counter one above, whose digits are the last ones plus one.
class GeneratedNames {
 public:
  // Appends the letter's next generated name, as append_generated_name does.
  void append_next(std::string& out, NameCounters& counters, int letter_index) {
    out.append(next(counters, letter_index));
  }
  // The same name, as the table's text: good until the letter's next name. Inlined for
  // the common case, a last digit that rises without a carry.
  std::string_view next(NameCounters& counters, int letter_index) {
    const auto index = static_cast<std::size_t>(letter_index);
    // A counter only ever rises from 0, so it is never negative.
    const auto number = static_cast<unsigned>(++counters.at(index));
    Last& last = last_[index];
    char& units = last.text[kText - 1];
    if (last.number != 0 && last.number + 1 == number && units != '9') {
      ++units;
      last.number = number;
      return {last.text.data() + last.start, kText - last.start};
    }
    return make(last, index, number);
  }

 private:
  static constexpr std::size_t kText = 12;  // the letter and the ten digits of an unsigned
  struct Last {
    unsigned number = 0;  // the counter the text is that of; 0 for none yet
    std::size_t start = kText;  // where the letter stands; the digits follow it
    std::array<char, kText> text{};
  };
  // The text of the letter's name numbered `number`, from the last one when that is
  // one below it.
  std::string_view make(Last& last, std::size_t index, unsigned number);
  std::array<Last, std::tuple_size_v<NameCounters>> last_{};
};

struct WalkTables {
  NameCounters name_counters{};          // zeroed once per run
  GeneratedNames generated_names;        // the last of each letter, for the run
  TakenNames taken_names;                // derived names of the components walked so far
  BranchTable main_branches;             // while the main circuit is walked
  BranchTable subcircuit_branches;       // reset at every walk
  std::vector<InductorEntry> inductors;  // reset at every walk
  TextSlots inductor_names;              // the first of each name, made for the mutual lines
  NgspiceNames plain_names;              // per deck, where the dialect changes names
  KindPlans kind_plans;                  // for the run
  LabelIndex main_labels;                // the main circuit's labels, at every element pass
  NodeTexts node_texts;                  // for the run
  RecordTexts record_texts;              // for the run
  TextMemo line_ends;                    // transmission lines' texts after the nodes, for the run
  // The record the walk found for each polynomial source's text, by component (-1 for
  // none), and the alias index it was found in, for the element pass to take again.
  std::vector<std::int16_t> poly_records;
  const formats::AliasIndex* poly_records_of = nullptr;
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
bool derived_name(WalkTables& walk, CircuitModel& circuit, int letter_index, std::string_view text, int component);

}  // namespace qlx::exporter

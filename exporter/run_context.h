// The whole state of one veldrix run: run state, installation settings and kinds,
// library tables, the circuit model, the deck output with its line buffer, the element
// walk's names and branch tables, and the run-wide tables of the translation and
// analysis phases. One RunContext is made per run and passed by reference to every
// phase; nothing lives in globals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_slots.h"
#include "console/screen.h"
#include "exporter/dialect.h"
#include "exporter/data/circuit_model.h"
#include "formats/definitions.h"
#include "formats/element_classes.h"
#include "formats/library.h"
#include "formats/settings.h"

namespace qlx::exporter {

inline constexpr std::int16_t kIoError = console::kIoError;  // the I/O error flag's failure value
inline constexpr int kNoCachedKind = 999;

// Where the run's screen texts go. Batch runs write plain lines: progress and success
// to `out`, failures to `err`. `wait_key` is the pause after the undefined-component
// message (it returns at once when there is nobody to press a key).
struct ConsoleOut {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  std::function<void()> wait_key;
};

// The installation's component kinds (definitions file) and whether each is exported
// in this run (the per-run reset marks every kind whose element class has pins).
struct KindTable {
  formats::ComponentDefinitions definitions;
  std::vector<bool> exported = std::vector<bool>(formats::kMaxKinds + 1, false);

  // Element class of a kind; 0 for a kind the definitions do not hold.
  int element_class(int kind) const { return definitions.element_class(kind); }
  bool is_exported(int kind) const {
    return kind >= 1 && kind < static_cast<int>(exported.size()) && exported[static_cast<std::size_t>(kind)];
  }
  // Marks kinds 1..75 as exported unless their class has no pins (wire pieces,
  // grounds, tie pairs and ties, which the circuit reader drops).
  void mark_exported() {
    exported.assign(formats::kMaxKinds + 1, false);
    for (int k = 1; k <= formats::kMaxKinds; ++k)
      exported[static_cast<std::size_t>(k)] = !formats::element_class_row(element_class(k)).no_pins;
  }
};

// The library tables of the circuit read last, and the one cached parameter file.
struct LibraryTables {
  std::string library_name;        // of the loaded alias index and RLC table
  formats::AliasIndex alias_index;
  formats::RlcTable rlc;
  // The parameter file of one (library, model kind); kNoCachedKind before the first.
  int cached_kind = kNoCachedKind;
  std::string cached_library;
  formats::ParameterFile parameters;
};

// "%s/%d/%d" entries (element name, node, node) of the elements that join two nodes.
inline constexpr int kMaxBranches = 500;
struct BranchTable {
  std::vector<std::string> entries;
  int count() const { return static_cast<int>(entries.size()); }
};

// An inductor of the circuit being walked: its attribute text before any RLC
// replacement (trailing blanks removed) and its component index.
struct InductorEntry {
  std::string name;
  int component = 0;
};

// Models a deck must define. Kind codes 1 diode, 2 bipolar, 3 MOS, 4 junction FET
// (library model kinds, record = alias record); -1 RES, -2 CAP, -3 IND, -4 ISWITCH,
// -5 VSWITCH (record = entry of the generated model list).
struct ModelTableEntry {
  std::int16_t kind_code = 0;
  std::string type_text;
  std::int16_t record = 0;
  std::string model_name;
};

struct GeneratedModel {
  std::string text;           // the model text, own copy
  int model_table_entry = 0;
};

// A subcircuit placed by a circuit: its circuit name, the placing component's kind
// (for its pin order) and the nodes of the placing component's pins 0..7.
struct SubcircuitPlacement {
  std::string name;
  std::int16_t kind = 0;
  std::array<std::int16_t, 8> nodes{};
};

struct SubcircuitTables {
  // count[cell][slot]: subcircuits placed by the circuit processed with that cell and
  // slot; table[row][column] the placements, column 0 never filled. Both grow.
  std::vector<std::vector<std::int16_t>> count =
      std::vector<std::vector<std::int16_t>>(kCircuitCells, std::vector<std::int16_t>(kCircuitCells, 0));
  std::vector<std::vector<SubcircuitPlacement>> table =
      std::vector<std::vector<SubcircuitPlacement>>(kCircuitCells, std::vector<SubcircuitPlacement>(kCircuitCells));
  std::vector<std::string> defined;  // names of the subcircuits already defined in the deck

  std::int16_t& count_at(int cell, int slot);
  SubcircuitPlacement& placement(int row, int column);
  void clear();
};

struct RunContext {
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // --- run state ---
  std::int16_t io_error = 0;        // 0, or kIoError after a failed load or open
  std::string report_file_name;     // the file that failed; the deck name NAME.EXT before
  std::string circuit_path;         // prefix of NAME.CIR and of the deck
  std::string circuit_name;         // NAME, upper case, no extension
  std::string analysis_letters;     // normalised to T, AD, A, TA, D, TD or TDA
  int analysis_type = 1;            // 1..7
  std::string deck_title;
  std::string deck_name;            // NAME.EXT of the analysis choice
  int spice_dialect = 0;            // 1 Berkeley SPICE, 2 PSpice
  bool batch_mode = false;
  bool quit_request = false;
  bool main_circuit = true;         // FALSE while subcircuit files are processed
  bool noise_request = false;       // AC option letters of the main circuit hold M

  // --- installation ---
  formats::Settings settings;     // data directory, definitions directory, options, GMIN
  KindTable kinds;

  // --- library ---
  LibraryTables library;

  // --- circuit model of the circuit read last ---
  CircuitModel circuit;

  // --- files and the deck ---
  console::FileSlots slots{io_error};  // slot 1 input files, slot 2 the deck
  std::string deck_path;            // circuit path + NAME.EXT while the deck is open
  bool deck_write_failed = false;   // a deck write failed; the run reports the deck
  // The first library file that failed to load while the deck was written. The deck
  // goes on past such a failure inside a subcircuit or a model card (with a comment or
  // an unfinished definition), but a deck that lacks what it refers to is not reported
  // as created: the run ends with the I/O error message naming this file.
  std::string failed_library_file;
  std::string line_buffer;          // every deck line is built here

  // --- element walk ---
  std::array<int, 21> name_counters{};   // indexed like the letter table
  BranchTable main_branches;             // while main_circuit is TRUE
  BranchTable subcircuit_branches;       // reset at every walk
  std::vector<InductorEntry> inductors;  // reset at every walk

  // --- translation ---
  std::vector<ModelTableEntry> model_table;
  std::vector<GeneratedModel> generated_models;
  std::vector<std::string> opamp_models;  // op-amp model names awaiting their macro model
  SubcircuitTables subcircuits;
  bool uic_request = false;               // a PSpice switch in the main circuit asks for UIC
  std::string ac_input_source;            // element name of the AC input source
  std::string dc_sweep_source1;           // element names of the DC sweep sources
  std::string dc_sweep_source2;

  // --- screen ---
  ConsoleOut console;
  // The screen of the interactive form and the name prompt. It is made by make_screen
  // when the run first needs it, so a batch run never writes a control sequence;
  // tests set `screen` to a screen of their own.
  console::Screen* screen = nullptr;
  std::function<std::unique_ptr<console::Screen>()> make_screen;
  std::unique_ptr<console::Screen> owned_screen;

  // The dialect of the deck (the first one while none is chosen).
  const Dialect& dialect() const { return dialect_for(spice_dialect); }

  // The branch table that the circuit being processed fills and searches.
  BranchTable& branch_table() { return main_circuit ? main_branches : subcircuit_branches; }
};

// A console that writes plain lines to standard output and standard error, and waits
// for a key only when standard input is a terminal.
ConsoleOut standard_console();

}  // namespace qlx::exporter

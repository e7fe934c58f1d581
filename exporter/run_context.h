// One veldrix run: its choices (circuit, analysis, dialect), the installation, and the
// state of each module, each in the type of the module that owns it: the kind table,
// the library tables and the circuit model (exporter/data/), the deck, the element
// walk's names and branch tables, the model table, the op-amp model list, the
// subcircuit tables and the analysis inputs the sources record. Functions take the
// pieces they use; the phases that use many of them take the run. Nothing lives in
// globals.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_slots.h"
#include "console/screen.h"
#include "exporter/data/circuit_model.h"
#include "exporter/data/kinds.h"
#include "exporter/data/library.h"
#include "exporter/deck.h"
#include "exporter/dialect.h"
#include "exporter/element_walk.h"
#include "exporter/model_table.h"
#include "exporter/opamp_models.h"
#include "exporter/sources.h"
#include "exporter/subcircuits.h"
#include "formats/settings.h"

namespace qlx::exporter {

// Where the run's screen texts go. Batch runs write plain lines: progress and success
// to `out`, failures to `err`. `wait_key` is the pause after the undefined-component
// message (it returns at once when there is nobody to press a key). `reason` takes the
// lines after a failure: the system's reason ("veldrix: PATH: REASON") and hints; they
// go to standard error also when the form shows the messages.
struct ConsoleOut {
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  std::function<void()> wait_key;
  std::function<void(std::string_view)> reason;


  // Each undefined-component message of a circuit read, with its pause.
  void undefined_components(const std::vector<std::string>& messages) const;
};

struct RunContext {
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // --- the run's choices ---
  std::string report_file_name;     // the file the I/O error names; the deck name NAME.EXT before
  std::string circuit_path;         // prefix of NAME.CIR and of the deck
  std::string circuit_name;         // NAME, upper case, no extension
  std::string analysis_letters;     // normalised to T, AD, A, TA, D, TD or TDA
  int analysis_type = 1;            // 1..7
  std::string deck_title;
  std::string deck_name;            // NAME.EXT of the analysis choice
  int spice_dialect = 0;            // the number of a row of the dialect table
  bool batch_mode = false;
  bool quit_request = false;
  bool input_ended = false;         // the form's input ended: the quit is not the user's
  bool main_circuit = true;         // false while subcircuit files are processed
  bool noise_request = false;       // AC option letters of the main circuit hold M

  // --- installation ---
  std::int16_t io_error = 0;        // the file slots' I/O error flag
  console::FileSlots slots{io_error};  // the settings file is read through them
  formats::Settings settings;     // data directory, definitions directory, options, GMIN
  KindTable kinds;

  // --- data of the circuit read last ---
  LibraryTables library;
  CircuitModel circuit;

  // --- the deck and the tables of its phases ---
  std::string output_file;          // -o FILE, "-" standard output; empty: beside the circuit
  Deck deck;
  WalkTables walk;
  ModelTable models;
  std::vector<OpampModel> opamp_models;  // op-amp models awaiting their macro model
  OpampMacros opamp_macros;              // the macro models made so far in the run
  SubcircuitTables subcircuits;
  AnalysisInputs inputs;

  // --- screen ---
  ConsoleOut console;
  // The screen of the interactive form and the name prompt. It is made by make_screen
  // when the run first needs it, so a batch run never writes a control sequence;
  // tests set `screen` to a screen of their own.
  console::Screen* screen = nullptr;
  std::function<std::unique_ptr<console::Screen>()> make_screen;
  std::unique_ptr<console::Screen> owned_screen;

  // Ends what the run may leave open, as its destruction would: a deck or slot file
  // still being written is dropped (the earlier file of its name stays) and the form's
  // screen is reset. What is left is memory alone, which a program about to exit can
  // leave to the system.
  void end_files_and_screen();

  // The dialect of the deck (the first one while none is chosen).
  const Dialect& dialect() const { return dialect_for(spice_dialect); }
  // The branch table that the circuit being processed fills and searches.
  BranchTable& branch_table() { return main_circuit ? walk.main_branches : walk.subcircuit_branches; }
};

// A console that writes plain lines to standard output and standard error, and waits
// for a key only when standard input is a terminal.
ConsoleOut standard_console();

}  // namespace qlx::exporter

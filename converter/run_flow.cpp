/*
 * Turns each .NET circuit that matches the command line into a .CIR file. run_converter fills one
 * RunContext with the directories, the circuit list and the kind table. Each circuit then goes
 * through convert_circuit and convert_old_text, which leave its text and console lines in a job
 * for the write stage. The circuits share that context, so the kind table and the special kinds
 * have to be in place before the first one. A circuit that cannot be read is skipped and the run
 * goes on, while kRunEnds stops the run.
 */
#include "converter/run_flow.h"

#include <fmt/format.h>

#include "console/text.h"
#include "converter/circuit_writer.h"
#include "converter/library_values.h"
#include "converter/messages.h"
#include "converter/net_numbering.h"
#include "converter/old_reader.h"
#include "converter/write_stage.h"
#include "formats/definitions.h"
#include "formats/settings.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/key_poll.h"

namespace qlx::converter {

namespace {

void print_usage(const Console& console) {
  console.failure(msg::kCommandLine);
  console.failure(msg::kUsage);
}

// Serves both a missing circuit argument and a pattern that matches nothing.
void print_no_files(const Console& console) {
  console.failure(msg::kNoFiles);
  print_usage(console);
}


}  // namespace

CircuitOutcome convert_circuit(RunContext& run, const std::string& base_name, CircuitJob& job) {
  Circuit circuit;
  circuit.input_name = run.source_dir + base_name + ".NET";
  job.output_name = run.destination_dir + base_name + ".CIR";

  // The reader makes the line ends uniform as it reads the fields.
  std::optional<std::string> text = platform::read_raw_text_file(circuit.input_name);
  if (!text) {
    run.console.failure(std::string(msg::kCantRead) + circuit.input_name, circuit.input_name);
    return CircuitOutcome::kSkipped;
  }
  // Comes after the read, so an unreadable circuit shows only its failure line.
  run.console.progress(circuit.input_name + " -> " + job.output_name);

  OutputSettings settings;
  CircuitOutcome converted = convert_old_text(run, circuit, std::move(*text), settings);
  // Leaving here keeps job.write false, as next_job() set it: the stage then prints the held lines
  // and creates no file.
  if (converted != CircuitOutcome::kWritten) return converted;

  // The whole text is built in the job on this thread, so the circuit and its settings can go out
  // of scope on return.
  write_circuit_file(run.kind_table(), circuit, settings, job.text, run.file_analysis);
  job.write = true;
  return CircuitOutcome::kWritten;
}

CircuitOutcome convert_old_text(RunContext& run, Circuit& circuit, std::string text,
                                OutputSettings& settings) {
  ReadResult read = read_old_circuit(run, circuit, std::move(text));
  switch (read.outcome) {
    case ReadOutcome::kMalformed:
      run.console.failure(fmt::format("{}{}: {}", msg::kCantRead, circuit.input_name, read.error));
      return CircuitOutcome::kSkipped;
    case ReadOutcome::kTooMany:
      run.console.failure(msg::kTooMany);
      return CircuitOutcome::kSkipped;
    // Nothing is reported here, and the result ends the whole run instead of skipping one circuit.
    case ReadOutcome::kRunEnds:
      return CircuitOutcome::kRunEnds;
    case ReadOutcome::kOk:
      break;
  }

  // The settings are filled before renumber_settings changes them in place, and that step follows
  // number_nets because it works from the numbered circuit.
  settings = fill_settings(circuit.settings);
  if (!resolve_library_texts(run, circuit)) return CircuitOutcome::kRunEnds;
  number_nets(run.kind_table(), circuit, run.point_table);
  renumber_settings(circuit, settings);
  return CircuitOutcome::kWritten;
}

// The run's fields are set only when all three kinds are found, so a failed lookup leaves them as
// they were.
bool find_special_kinds(RunContext& run) {
  auto short6 = run.kinds.find_kind_by_name("SHORT6");
  auto short3 = run.kinds.find_kind_by_name("SHORT3");
  auto tie = run.kinds.find_kind_by_name("TIE");
  if (!short6 || !short3 || !tie) return false;
  run.short6 = *short6;
  run.short3 = *short3;
  run.tie = *tie;
  return true;
}

int run_converter(const std::vector<std::string>& args, const Console& console,
                  const std::function<int()>& poll_key) {
  RunContext run;
  run.console = console;

  formats::ConverterSettingsLoad settings = formats::load_converter_settings();
  if (settings.status != formats::SettingsStatus::kOk) {
    console.failure(fmt::format("{}{}", msg::kCantRead, formats::kSettingsFileName), formats::kSettingsFileName);
    if (console.reasons) *console.reasons << fmt::format("{}: {}\n", platform::program_name(), formats::kSettingsHint);
    return kExitFailed;
  }
  run.definitions_dir = settings.settings.definitions_directory;

  // Each argument whole, upper-cased: a path may hold blanks.
  std::string circuit_arg = args.size() > 0 ? platform::upper(args[0]) : std::string();
  std::string destination_arg = args.size() > 1 ? platform::upper(args[1]) : std::string();
  if (circuit_arg.empty()) {
    print_no_files(console);
    return kExitFailed;
  }
  std::string pattern = platform::cut_extension(circuit_arg) + ".NET";
  run.destination_dir = platform::with_separator(platform::cut_extension(destination_arg));
  // The directory part is split off because the search gives bare names; convert_circuit puts
  // source_dir in front of them again.
  run.source_dir = pattern.substr(0, platform::last_component_start(pattern));

  // A directory that cannot be searched just leaves the list empty. That is reported further down,
  // after the definitions have loaded, so a definitions failure is reported first.
  if (auto names = platform::search_directory(run.source_dir, pattern.substr(run.source_dir.size()))) {
    for (const std::string& name : *names) run.circuit_list.push_back(console::cut_at_dot(name));
  }

  std::int16_t io_error = 0;
  formats::DefinitionsLoad definitions = formats::load_definitions(run.definitions_dir, io_error);
  if (definitions.status != formats::DefinitionsStatus::kOk) {
    console.failure(std::string(msg::kCantRead) + definitions.path, definitions.path);
    return kExitFailed;
  }
  run.kinds = std::move(definitions.definitions);
  if (!find_special_kinds(run)) {
    console.failure(fmt::format("{}{}", msg::kBadData, formats::definitions_path(run.definitions_dir)));
    return kExitFailed;
  }

  if (run.circuit_list.empty()) {
    print_no_files(console);
    return kExitFailed;
  }

  // This thread reads and converts each circuit; the writing stage writes its file and
  // prints its lines behind it, in order. What ends the run waits for the stage to
  // finish what was handed over before it.
  WriteStage stage(console);
  bool skipped = false;
  for (const std::string& base_name : run.circuit_list) {
    CircuitJob& job = stage.next_job();
    // Each job has its own line buffer, so the console is pointed at the current one before
    // anything is printed for the circuit.
    run.console.held = &job.lines;
    CircuitOutcome outcome = convert_circuit(run, base_name, job);
    // Handed over whatever the outcome, since a skipped circuit still has failure lines to print.
    stage.hand_over();
    if (outcome == CircuitOutcome::kRunEnds) {
      stage.finish();
      return kExitFailed;
    }
    if (outcome == CircuitOutcome::kSkipped) skipped = true;
    // Escape leaves the remaining circuits unconverted but does not in itself make the exit status
    // a failure.
    if (poll_key() == platform::kEscapeKey) break;
  }
  run.console.held = nullptr;
  // Called apart from the return expression, where a skipped circuit would short-circuit it and a
  // write exception would be lost in the destructor.
  const bool all_written = stage.finish();
  return skipped || !all_written ? kExitFailed : kExitOk;
}

}  // namespace qlx::converter

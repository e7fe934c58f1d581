// One run of the converter: start-up (settings, command line, circuit list,
// definitions and the three special kinds), then every listed circuit in turn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/circuit_writer.h"
#include "converter/run_context.h"
#include "converter/write_stage.h"

namespace qlx::converter {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;

// The program's arguments: the circuit name or pattern and the destination directory,
// each whole with its surrounding blanks dropped (at most two; the command line parser
// refuses more). poll_key gives one pending key without waiting (platform::poll_key in
// the program). Returns the exit status.
int run_converter(const std::vector<std::string>& args, const Console& console,
                  const std::function<int()>& poll_key);

// Looks up the kinds "SHORT6", "SHORT3" and "TIE" in the run's kind table (the
// highest-numbered of equal names); false when any is missing.
bool find_special_kinds(RunContext& run);

// One circuit: read, convert, resolve, number, and its file's text made in `job`
// (kWritten: the job's file is to be written). Its console lines are those of
// run.console.
enum class CircuitOutcome { kWritten, kSkipped, kRunEnds };
CircuitOutcome convert_circuit(RunContext& run, const std::string& base_name, CircuitJob& job);

// The phases of one circuit between reading and writing: the old text of
// circuit.input_name read and converted, model names and library values resolved, the
// nets numbered and the settings renumbered. Reports as convert_circuit does and gives
// kWritten when the circuit is ready to be written.
CircuitOutcome convert_old_text(RunContext& run, Circuit& circuit, std::string text,
                                OutputSettings& settings);

}  // namespace qlx::converter

// Reading one old circuit file (NAME.NET): the record count, the component records
// (each converted as soon as it is read), the three settings groups, the library name
// and the optional group.
#pragma once

#include <string>

#include "converter/circuit.h"
#include "converter/run_context.h"

namespace qlx::converter {

enum class ReadOutcome {
  kOk,
  kMalformed,  // premature end or malformed number; `error` says which and where
  kTooMany,    // the component list would hold more than 500 entries
  kRunEnds,    // the old library file was needed and is missing
};

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::kOk;
  std::string error;
};

// Reads the file's text (its bytes as on disk, or with line ends already uniform) into
// the circuit, converts its components and finishes them (batteries, MOS bulk ties).
ReadResult read_old_circuit(RunContext& run, Circuit& circuit, std::string text);

}  // namespace qlx::converter

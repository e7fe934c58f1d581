// One run of the converter: start-up (settings, command line, circuit list,
// definitions and the three special kinds), then every listed circuit in turn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/run_context.h"

namespace qlx::converter {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The program's arguments (argv[1..]); poll_key gives one pending key without waiting
// (platform::poll_key in the program). Returns the exit status.
int run_converter(const std::vector<std::string>& args, const Console& console,
                  const std::function<int()>& poll_key);

// One circuit: read, convert, resolve, number, write.
enum class CircuitOutcome { kWritten, kSkipped, kRunEnds };
CircuitOutcome convert_circuit(RunContext& run, const std::string& base_name);

}  // namespace qlx::converter

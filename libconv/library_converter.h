// lombarix: converts one old library file LIBRARY.name into the eleven files of a new
// library (NAME.OPA ... NAME.POL, NAME.JFT, NAME.ALS, NAME.RLC, NAME.UTX) in the data
// directory, printing each file's name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/library.h"
#include "formats/old_library.h"

namespace qlx::libconv {

inline constexpr std::string_view kBadLibraryMessage = "Library file not found or bad file.";
inline constexpr std::string_view kCommandLineMessage = "Command line:";
inline constexpr std::string_view kUsageLine =
    "    [data drive:][\\path\\...\\]LIBRARY.name  [data drive:][\\path\\...]";
inline constexpr std::string_view kCantWriteMessage = "Can't write file ";

// Where the run's lines go: progress (each file's name) and failures. A failure that
// names a file is followed, through `reason`, by the system's reason for it when there
// is one ("lombarix: PATH: REASON", platform/file_failure.h).
struct Console {
  std::function<void(std::string_view)> line;
  std::function<void(std::string_view)> error;
  std::function<void(std::string_view)> reason = {};  // none: no reasons shown
};

// What the command tail names.
struct CommandLine {
  std::string old_file;        // the old library file, as typed (upper case)
  std::string data_directory;  // with its separator, or empty for the current directory
  std::string library_name;    // the text after the first period of the file name part
};

// The tail with leading blanks removed and a..z upper-cased, split at its first blank;
// blanks around the data directory are removed and a separator appended.
CommandLine parse_command_tail(std::string_view tail);

// The same from the program's arguments, each taken whole (a path may hold blanks):
// the old library file and, optionally, the data directory.
CommandLine command_from_arguments(const std::vector<std::string>& args);

struct RunContext {
  CommandLine command;
  std::string output_base;  // data directory + library name
  formats::OldLibrary old_library;
  formats::AliasIndex alias_index = formats::blank_alias_index();
  formats::RlcTable rlc_table;
  Console console;
};

enum class RunOutcome {
  kWritten,      // all eleven files were written
  kBadLibrary,   // the three-line message: no library name, or the load failed
  kWriteFailed,  // "Can't write file NAME"; files written before it stay
};

// The whole run for one command tail, or for a command line already taken apart.
RunOutcome run_library_converter(std::string_view command_tail, const Console& console);
RunOutcome run_library_converter(const CommandLine& command, const Console& console);

// The phases, for the tests.
formats::ParameterFile convert_old_section(RunContext& run, int section);
formats::ParameterFile junction_fet_file();
void convert_rlc_table(RunContext& run);

}  // namespace qlx::libconv

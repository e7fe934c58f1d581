// The command line of every program of the suite: its own arguments, -o FILE where a
// program writes one output it lets the user name, long options without an argument
// that only one program knows (qlxtool's --nets), and the options all of them share,
// -h/--help, -V/--version and -C DIR, parsed with getopt_long. "--" ends the options.
// Each argument is taken as one argv element with its leading and trailing blanks
// dropped; it is never split or joined with another.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::platform {

// What a program tells the parser about itself; the texts end in '\n'.
struct ProgramSpec {
  std::string_view name;          // "veldrix"
  std::string_view usage;         // the "Usage: ..." line(s), also shown with errors
  std::string_view description;   // --help: a paragraph, then the arguments
  std::string_view own_options;   // --help: option lines of this program only
  std::string_view exit_status;   // --help: the "Exit status:" part
  std::size_t max_arguments = 0;
  std::string_view too_many_hint;  // added to the too-many-arguments message
  bool output_option = false;      // takes -o FILE / --output=FILE
  std::vector<std::string_view> flags{};  // long options without an argument: "nets" for --nets
};

struct CommandLine {
  std::vector<std::string> arguments;  // blanks around each dropped
  std::optional<std::string> output;   // -o FILE as given
  std::vector<std::string> flags{};    // the flags given, each once

  bool has_flag(std::string_view name) const;
};

// Either the command line to run with, or the exit status of a run that ends while
// parsing: 0 after --help or --version (on `out`), 2 after a usage error or a -C
// directory that cannot be entered (on `err`). Directories of -C are entered in
// order once the whole command line was found good.
struct ParsedCommandLine {
  std::optional<CommandLine> run;
  int exit_status = 0;
};

ParsedCommandLine parse_command_line(const ProgramSpec& spec, int argc, char** argv,
                                     std::FILE* out = stdout, std::FILE* err = stderr);

// A usage error found after parsing: "PROG: WHAT" and the usage lines on err.
// Returns the exit status, 2.
int usage_error(const ProgramSpec& spec, std::string_view what, std::FILE* err = stderr);

inline constexpr int kUsageExitStatus = 2;

// "PROG (QLX circuit file suite) X.Y.Z", the suite's version.
std::string version_line(std::string_view program);

// The text without its leading and trailing blanks and tabs.
std::string without_surrounding_blanks(std::string_view text);

}  // namespace qlx::platform

/*
 * Scans argv once with getopt_long, gathering options in local variables and acting on none of
 * them until the scan is over. The result is then settled in a fixed order: a problem, help,
 * version, the directory changes, and only then a command line to run with. The ProgramSpec
 * supplies the texts and decides which options exist. The scan uses getopt's global variables, so
 * two parses must not run at the same time.
 */
#include "platform/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_failure.h"

#ifndef QLX_VERSION
#error "QLX_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace qlx::platform {

namespace {

// getopt_long's value for flag k of the program: above every option letter.
constexpr int kFirstFlag = 0x100;

// Nothing ties this text to the option tables in parse_command_line, so a new shared option has to
// be added in both places.
constexpr std::string_view kCommonOptions =
    "  -C DIR, --directory=DIR  work in DIR, as if the program were started there\n"
    "  -h, --help               show this help and exit\n"
    "  -V, --version            show the version and exit\n";

void put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

void put_help(const ProgramSpec& spec, std::FILE* out) {
  put(out, spec.usage);
  put(out, "\n");
  put(out, spec.description);
  put(out, "\nOptions:\n");
  put(out, spec.own_options);
  put(out, kCommonOptions);
  put(out, "  --                       end of the options: what follows are arguments\n");
  put(out, "\n");
  put(out, spec.exit_status);
}

// The option as the user wrote it: "'--outptu'" or "'-x'" (one letter of "-xvf").
std::string quoted_option(const char* written, int letter) {
  std::string_view text = written;
  // A long option is cut before its '=': "--outptu=a.txt" gives '--outptu'. Without '=', find
  // returns npos and substr keeps the whole text.
  if (text.starts_with("--")) return "'" + std::string(text.substr(0, text.find('='))) + "'";
  return std::string("'-") + static_cast<char>(letter) + "'";
}

}  // namespace

bool CommandLine::has_flag(std::string_view name) const {
  for (const std::string& flag : flags) {
    if (flag == name) return true;
  }
  return false;
}

std::string without_surrounding_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks only gives an empty string; without this return, substr would throw for a start
  // of npos. For "  AB " first is 2 and last is 3, so two characters are kept.
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string version_line(std::string_view program) {
  return std::string(program) + " (QLX circuit file suite) " QLX_VERSION;
}

// Only reports and returns the status; the caller has to end the run. The usage text brings its
// own line end, while the message gets one here.
int usage_error(const ProgramSpec& spec, std::string_view what, std::FILE* err) {
  put(err, spec.name);
  put(err, ": ");
  put(err, what);
  put(err, "\n");
  put(err, spec.usage);
  std::fflush(err);
  return kUsageExitStatus;
}

ParsedCommandLine parse_command_line(const ProgramSpec& spec, int argc, char** argv, std::FILE* out,
                                     std::FILE* err) {
  set_program_name(spec.name);
  std::vector<option> long_options = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"directory", required_argument, nullptr, 'C'},
  };
  // The short option string below depends on the same condition, so that -o and --output are
  // accepted or refused together.
  if (spec.output_option) long_options.push_back({"output", required_argument, nullptr, 'o'});
  // The table keeps pointers into these strings, so they must stay alive and unchanged until the
  // scan ends.
  const std::vector<std::string> flag_names(spec.flags.begin(), spec.flags.end());  // getopt wants C texts
  // Flag k returns 0x100 + k, so the third flag gives 0x102 and cannot collide with a letter; the
  // default case subtracts the base to get k back.
  for (std::size_t k = 0; k < flag_names.size(); ++k)
    long_options.push_back({flag_names[k].c_str(), no_argument, nullptr, kFirstFlag + static_cast<int>(k)});
  long_options.push_back({nullptr, 0, nullptr, 0});
  // Leading ':' : a missing option argument is reported as ':', not '?'; no message
  // of getopt's own, the messages below say it the same way in every program.
  const char* short_options = spec.output_option ? ":hVC:o:" : ":hVC:";
  ParsedCommandLine parsed;
  bool help = false;
  bool version = false;
  std::vector<std::string> directories;
  CommandLine line;
  std::optional<std::string> problem;
  ::opterr = 0;
  ::optind = 0;  // a fresh scan (glibc), also when a test parses twice
  for (;;) {
    int index = -1;
    int c = ::getopt_long(argc, argv, short_options, long_options.data(), &index);
    if (c == -1) break;
    switch (c) {
      case 'h': help = true; break;
      case 'V': version = true; break;
      case 'C': directories.emplace_back(::optarg); break;
      // A repeated -o replaces the earlier name, whereas each -C is kept and entered in turn.
      case 'o': line.output = ::optarg; break;
      case ':':
        // Only the first problem is kept; the scan goes on, but later ones do not replace it.
        if (!problem) problem = "option " + quoted_option(argv[::optind - 1], ::optopt) + " needs an argument";
        break;
      default:
        if (c >= kFirstFlag && c < kFirstFlag + static_cast<int>(flag_names.size())) {
          const std::string& flag = flag_names[static_cast<std::size_t>(c - kFirstFlag)];
          if (!line.has_flag(flag)) line.flags.push_back(flag);
        } else if (!problem) {
          problem = "unknown option " + quoted_option(argv[::optind - 1], ::optopt);
        }
        break;
    }
  }
  // By default getopt_long moves the arguments behind the options, so they start at optind even
  // when they were mixed. One made of blanks only stays as an empty argument and still counts.
  for (int i = ::optind; i < argc; ++i) line.arguments.push_back(without_surrounding_blanks(argv[i]));

  // Help and version skip this check, so --help with surplus arguments still shows the help. Too
  // few arguments are not noticed here.
  if (!problem && !help && !version && line.arguments.size() > spec.max_arguments) {
    problem = "too many arguments (" + std::to_string(line.arguments.size()) + "; at most " +
              std::to_string(spec.max_arguments) + ")";
    if (!spec.too_many_hint.empty()) *problem += std::string("; ") + std::string(spec.too_many_hint);
  }
  // A problem outranks help and version: --help beside an unknown option ends with status 2.
  if (problem) {
    parsed.exit_status = usage_error(spec, *problem, err);
    return parsed;
  }
  if (help) {
    put_help(spec, out);
    return parsed;
  }
  if (version) {
    put(out, version_line(spec.name) + "\n");
    return parsed;
  }
  // Each change starts from the directory entered before, so -C a -C b ends in a/b. Coming last,
  // it leaves the working directory alone for help, version and usage errors.
  for (const std::string& dir : directories) {
    if (::chdir(dir.c_str()) != 0) {
      put(err, std::string(spec.name) + ": " + dir + ": " + std::strerror(errno) + "\n");
      parsed.exit_status = kUsageExitStatus;
      return parsed;
    }
  }
  parsed.run = std::move(line);
  return parsed;
}

}  // namespace qlx::platform

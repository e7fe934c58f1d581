// qlxtool: the suite's binary files to a readable text form and back.
//   qlxtool build FILE.txt OUT   text form to binary file
//   qlxtool dump FILE            binary file to text form on standard output
//   qlxtool draw FILE [-o OUT.svg] [--nets]   a circuit as an SVG drawing
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "tools/draw/draw_command.h"
#include "tools/text_forms.h"

namespace {

// The limit of three arguments fits the longest form, build with its input and output; main checks
// the exact count for the command given. The options are declared for the program as a whole, not
// per command, so main has to refuse them itself for build and dump.
const qlx::platform::ProgramSpec kProgram = {
    .name = "qlxtool",
    .usage = "Usage: qlxtool [OPTION]... build FILE.txt OUT\n"
             "       qlxtool [OPTION]... dump FILE\n"
             "       qlxtool [OPTION]... draw FILE.CIR|FILE.NET [-o OUT.svg] [--nets]\n",
    .description =
        "Turns the suite's binary files (definitions file, library files, old libraries)\n"
        "into a readable text form and back, and draws circuit files as SVG.\n"
        "\n"
        "  build FILE.txt OUT  the text form FILE.txt to the binary file OUT, written whole\n"
        "                      or not at all\n"
        "  dump FILE           the binary file FILE to its text form on standard output; the\n"
        "                      kind of file comes from the end of its name\n"
        "  draw FILE           an SVG drawing of a circuit file or an old circuit file, run\n"
        "                      in an installation directory (see qlxtool(1))\n",
    .own_options =
        "  -o FILE, --output=FILE   draw: write the SVG to FILE, replaced whole or not at\n"
        "                           all; without it, or with '-', to standard output\n"
        "  --nets                   draw: write each pin's net number beside it\n",
    .exit_status =
        "Exit status: 0 on success, 1 when a file could not be read, understood or\n"
        "written, 2 for a usage error.\n",
    .max_arguments = 3,
    .too_many_hint = "",
    .output_option = true,
    .flags = {"nets"},
};

// "qlxtool: can't read FILE", then the system's reason when it gave one.
int file_failure(const char* what, const std::string& file) {
  std::fprintf(stderr, "qlxtool: can't %s %s\n", what, file.c_str());
  if (auto reason = qlx::platform::failure_line(file)) std::fprintf(stderr, "%s\n", reason->c_str());
  // Doubles as the exit status, so a caller can report the failure and leave in one return
  // statement.
  return 1;
}

// Converts the whole text in memory before OUT is touched, so a text with an error leaves an
// existing OUT as it was. The kind of file comes from the first line of the text; neither file
// name plays a part.
int build(const std::string& in, const std::string& out) {
  auto bytes = qlx::platform::read_binary_file(in);
  if (!bytes) return file_failure("read", in);
  std::string text(bytes->begin(), bytes->end());
  auto result = qlx::tools::build_text_form(text);
  if (!result.ok) {
    std::fprintf(stderr, "qlxtool: %s: %s\n", in.c_str(), result.error.c_str());
    return 1;
  }
  if (!qlx::platform::write_binary_file(out, result.bytes)) return file_failure("write", out);
  return 0;
}

// The kind is looked up before the file is read, so a name with an unknown ending is reported as
// such even when the file does not exist.
int dump(const std::string& in) {
  const auto* kind = qlx::tools::kind_for_file_name(in);
  if (kind == nullptr) {
    std::fprintf(stderr, "qlxtool: %s: unknown file kind (by its name's ending)\n", in.c_str());
    return 1;
  }
  auto bytes = qlx::platform::read_binary_file(in);
  if (!bytes) return file_failure("read", in);
  std::string text, error;
  // The text is collected first and printed after success, so a file that does not fit its kind
  // puts nothing on standard output.
  if (!kind->dump(*bytes, text, error)) {
    std::fprintf(stderr, "qlxtool: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  std::cout << text;
  return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = qlx::platform::parse_command_line(kProgram, argc, argv);
  // Without a run value there is no command to carry out, and the parser has already chosen the
  // exit status.
  if (!parsed.run) return parsed.exit_status;
  const qlx::platform::CommandLine& line = *parsed.run;
  const std::vector<std::string>& args = line.arguments;
  // draw comes first because it is the one command that takes options. Once it is out of the way,
  // an option of any sort is a usage error.
  if (!args.empty() && args[0] == "draw") {
    if (args.size() != 2) return qlx::platform::usage_error(kProgram, "draw takes one file");
    qlx::tools::draw::DrawRequest request{.file = args[1], .nets = line.has_flag("nets")};
    // Set only when -o was given; otherwise the request keeps its own default for the output.
    if (line.output) request.output = *line.output;
    return qlx::tools::draw::run_draw(request, stdout, stderr);
  }
  if (line.output || !line.flags.empty()) {
    return qlx::platform::usage_error(kProgram, "-o and --nets are options of draw");
  }
  if (args.size() == 3 && args[0] == "build") return build(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return dump(args[1]);
  // The valid forms have returned by now, and the rest sorts out the message. The empty case must
  // come before args[0] is read. What reaches the last line is a known command with a wrong count:
  // "build a.txt" has two arguments where build needs three.
  if (args.empty()) return qlx::platform::usage_error(kProgram, "no command given");
  if (args[0] != "build" && args[0] != "dump") {
    return qlx::platform::usage_error(kProgram, "unknown command '" + args[0] + "'");
  }
  return qlx::platform::usage_error(kProgram, "wrong number of arguments for " + args[0]);
}

// lombarix [data drive:][\path\...\]LIBRARY.name  [data drive:][\path\...]
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "libconv/library_converter.h"
#include "platform/command_line.h"

namespace {

const qlx::platform::ProgramSpec kProgram = {
    .name = "lombarix",
    .usage = "Usage: lombarix [OPTION]... LIBRARY.NAME [DIRECTORY]\n",
    .description =
        "Converts an old device library LIBRARY.NAME into the eleven files of the library\n"
        "NAME in DIRECTORY: the parameter files NAME.OPA, .DIO, .BJT, .MOS, .PUL, .SIN,\n"
        ".POL and .JFT, the alias index NAME.ALS, the RLC table NAME.RLC and the user\n"
        "function file NAME.UTX, printing each file's name once it is written. It stops\n"
        "at the first file it cannot write; the files written before it stay.\n"
        "\n"
        "  LIBRARY.NAME  the old library file, optionally with a drive and directory;\n"
        "                NAME, the text after the first '.' of its name, names the library\n"
        "  DIRECTORY     the data directory; the current directory without it\n",
    .own_options = "",
    .exit_status =
        "Exit status: 0 when all eleven files were written, 1 when the old library could\n"
        "not be read or a file could not be written, 2 for a usage error (nothing is then\n"
        "read or written).\n",
    .max_arguments = 2,
    .too_many_hint = "lombarix converts one library at a time, and a wildcard pattern must be quoted so\n"
                     "that the shell leaves it alone",
    .output_option = false,
};

// Adds the line end itself, so callers pass text without one. The size is given because a
// string_view need not end in a null byte.
void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

}  // namespace

int main(int argc, char** argv) {
  // An empty run means the parser has already written the help, version or error text, and its
  // status becomes the program's. Directories given with -C are entered by then, so relative names
  // used below start from there.
  auto parsed = qlx::platform::parse_command_line(kProgram, argc, argv);
  if (!parsed.run) return parsed.exit_status;
  try {
    qlx::libconv::Console console{[](std::string_view s) { print(stdout, s); },
                                  [](std::string_view s) { print(stderr, s); },
                                  [](std::string_view s) { print(stderr, s); }};
    auto outcome = qlx::libconv::run_library_converter(
        qlx::libconv::command_from_arguments(parsed.run->arguments), console);
    // An outcome other than kWritten becomes 1, the same status as for an exception caught below;
    // 2 comes only from the parser.
    return outcome == qlx::libconv::RunOutcome::kWritten ? 0 : 1;
  } catch (const std::exception& e) {
    print(stderr, std::string("lombarix: ") + e.what());
    return 1;
  }
}

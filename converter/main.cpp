// nuvotrex: converts old circuit files into circuit files.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "converter/messages.h"
#include "converter/run_flow.h"
#include "platform/command_line.h"
#include "platform/key_poll.h"

namespace {

// Turns the command line into one conversion run and its outcome into the process exit status. The
// table below gives the parser its help texts and argument limit; the parser either yields
// arguments to run with or an exit status to return at once. The arguments then go to the
// converter with the console streams and the key poll, and an exception that escapes it becomes a
// message and a failure status.
const qlx::platform::ProgramSpec kProgram = {
    .name = "nuvotrex",
    .usage = "Usage: nuvotrex [OPTION]... [NAME|PATTERN [DIRECTORY]]\n",
    .description =
        "Converts old circuit files (NAME.NET) into circuit files (NAME.CIR) in DIRECTORY,\n"
        "printing \"OLD -> NEW\" for each. Model names are looked up in the library's alias\n"
        "index (NAME.ALS, made by lombarix) in DIRECTORY; the component kinds come from\n"
        "COMPEDIT.QLX in the directory that QLX.DAT names. QLX.DAT is read from the working\n"
        "directory. Escape, pressed on a terminal, stops after the circuit being written.\n"
        "\n"
        "  NAME|PATTERN  an old circuit, optionally with a drive and directory; * and ?\n"
        "                match any names (quote them so that the shell passes them on)\n"
        "  DIRECTORY     where the circuit files go; the current directory without it\n",
    .own_options = "",
    .exit_status =
        "Exit status: 0 when every circuit found was written (or Escape was pressed),\n"
        "1 when no circuit was found, a start-up file could not be read or a circuit was\n"
        "skipped, 2 for a usage error (nothing is then read or written).\n",
    .max_arguments = 2,
    .too_many_hint = qlx::converter::msg::kQuotePattern,
    .output_option = false,
};

}  // namespace

int main(int argc, char** argv) {
  auto parsed = qlx::platform::parse_command_line(kProgram, argc, argv);
  // Without a run there are no arguments to pass on, so this return must stay ahead of the use of
  // parsed.run below.
  if (!parsed.run) return parsed.exit_status;
  try {
    qlx::converter::Console console{&std::cout, &std::cerr, &std::cerr};
    // The handlers cover only the conversion, as parsing is done before the try.
    return qlx::converter::run_converter(parsed.run->arguments, console, qlx::platform::poll_key);
  } catch (const std::bad_alloc&) {
    // This handler must come before the general one: std::bad_alloc derives from std::exception,
    // which would otherwise catch it first.
    std::cerr << "nuvotrex: out of memory\n";
    return qlx::converter::kExitFailed;
  } catch (const std::exception& e) {
    std::cerr << "nuvotrex: " << e.what() << "\n";
    return qlx::converter::kExitFailed;
  }
}

// nuvotrex: converts old circuit files into circuit files.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "converter/run_flow.h"
#include "platform/key_poll.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    qlx::converter::Console console{&std::cout, &std::cerr};
    return qlx::converter::run_converter(args, console, qlx::platform::poll_key);
  } catch (const std::bad_alloc&) {
    std::cerr << "nuvotrex: out of memory\n";
    return qlx::converter::kExitFailed;
  } catch (const std::exception& e) {
    std::cerr << "nuvotrex: " << e.what() << "\n";
    return qlx::converter::kExitFailed;
  }
}

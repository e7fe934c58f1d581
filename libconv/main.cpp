// lombarix [data drive:][\path\...\]LIBRARY.name  [data drive:][\path\...]
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "libconv/library_converter.h"
#include "platform/command_line.h"

namespace {

void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

void usage(std::FILE* stream) {
  print(stream, qlx::libconv::kCommandLineMessage);
  print(stream, qlx::libconv::kUsageLine);
}

}  // namespace

int main(int argc, char** argv) {
  std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help") {
    usage(stdout);
    return 0;
  }
  if (first == "--version") {
    print(stdout, "lombarix 1.0.0");
    return 0;
  }
  if (argc > 3) {
    print(stderr, "lombarix takes at most two arguments; a wildcard pattern must be quoted");
    usage(stderr);
    return 2;
  }
  try {
    qlx::libconv::Console console{[](std::string_view s) { print(stdout, s); },
                                  [](std::string_view s) { print(stderr, s); }};
    auto outcome =
        qlx::libconv::run_library_converter(qlx::platform::command_tail(argc, argv), console);
    return outcome == qlx::libconv::RunOutcome::kWritten ? 0 : 1;
  } catch (const std::exception& e) {
    print(stderr, std::string("lombarix: ") + e.what());
    return 1;
  }
}

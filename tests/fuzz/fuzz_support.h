// Shared pieces of the fuzz targets: a temporary copy of the example installation for
// the targets that run a whole program, a scoped change of the current directory (the
// programs read QLX.DAT from it), consoles that drop every line, and a check that ends
// the run when a target's own expectation fails.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "converter/run_flow.h"
#include "libconv/library_converter.h"
#include "tests/support/temp_dir.h"

namespace qlx::fuzz {

namespace fs = std::filesystem;

// A failed expectation of a target is a finding like a crash: print it and abort so
// that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}
#define QLX_FUZZ_CHECK(cond) \
  do {                       \
    if (!(cond)) ::qlx::fuzz::fail(#cond, __FILE__, __LINE__); \
  } while (0)

// Start-up failures (a missing example installation) are not findings: say what is
// missing and stop.
[[noreturn]] inline void setup_failed(const std::string& what) {
  std::fprintf(stderr, "fuzz target set-up failed: %s\n", what.c_str());
  std::exit(2);
}

inline std::string as_text(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::string read_whole_file(const fs::path& p) { return testing::read_file(p); }

inline void write_whole_file(const fs::path& p, std::string_view bytes) {
  if (!testing::write_file(p, bytes)) setup_failed("cannot write " + p.string());
}

using testing::InDirectory;

// An output stream that drops everything (the converter's console).
inline std::ostream& null_stream() {
  static std::ostream stream(nullptr);
  return stream;
}

inline converter::Console quiet_converter_console() { return converter::Console{&null_stream(), &null_stream()}; }

inline libconv::Console quiet_library_console() {
  return libconv::Console{[](std::string_view) {}, [](std::string_view) {}};
}

// A temporary copy of the example installation, made once per process and removed at
// exit:
//   QLX.DAT, COMPEDIT.QLX      the example settings and definitions
//   OLD/LIBRARY.STD            the example old library
//   OLD/*.NET                  the example old circuits
//   DATA/STD.*                 the old library converted by the library converter
//   DATA/*.CIR                 the example circuits and the old circuits converted
// The data directory of QLX.DAT is DATA\ and its definitions directory .\, so every
// run works relative to the root.
class Installation {
 public:
  static const Installation& example() {
    static const Installation install;
    return install;
  }
  const fs::path& root() const { return root_; }
  // The circuit names in DATA (without ".CIR"), sorted.
  const std::vector<std::string>& circuits() const { return circuits_; }

  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

 private:
  Installation() {
    const fs::path built = QLX_EXAMPLE_INSTALL;
    const fs::path examples = QLX_EXAMPLES_DIR;
    root_ = temp_.path();
    std::error_code ec;
    fs::create_directories(root_ / "OLD", ec);
    fs::create_directories(root_ / "DATA", ec);
    auto copy = [&](const fs::path& from, const fs::path& to) {
      if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        setup_failed("cannot copy " + from.string() + " (build the example installation first)");
      }
    };
    copy(built / "QLX.DAT", root_ / "QLX.DAT");
    copy(built / "COMPEDIT.QLX", root_ / "COMPEDIT.QLX");
    copy(built / "LIBRARY.STD", root_ / "OLD" / "LIBRARY.STD");
    for (const auto& entry : fs::directory_iterator(examples / "old")) {
      if (entry.path().extension() == ".NET") copy(entry.path(), root_ / "OLD" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(examples / "circuits")) {
      if (entry.path().extension() == ".CIR") copy(entry.path(), root_ / "DATA" / entry.path().filename());
    }
    InDirectory here(root_);
    if (libconv::run_library_converter("OLD\\LIBRARY.STD DATA", quiet_library_console()) !=
        libconv::RunOutcome::kWritten) {
      setup_failed("the example library did not convert");
    }
    if (converter::run_converter({"OLD\\*", "DATA"}, quiet_converter_console(), [] { return 0; }) !=
        converter::kExitOk) {
      setup_failed("the example old circuits did not convert");
    }
    for (const auto& entry : fs::directory_iterator(root_ / "DATA")) {
      if (entry.path().extension() == ".CIR") circuits_.push_back(entry.path().stem().string());
    }
    std::sort(circuits_.begin(), circuits_.end());
  }

  testing::TempDir temp_;
  fs::path root_;
  std::vector<std::string> circuits_;
};

}  // namespace qlx::fuzz

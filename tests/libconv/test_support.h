// Shared helpers of the lombarix tests: running the program (each test in a
// qlx::testing::TempDir).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace qlx::libconv::testing {

using qlx::testing::read_file;
using qlx::testing::split_lines;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs lombarix with these arguments (each quoted for the shell) in `dir`.
inline ProgramRun run_lombarix(const std::string& dir, const std::vector<std::string>& args) {
  std::string command = "cd '" + dir + "' && '" QLX_LOMBARIX "'";
  for (const auto& a : args) command += " '" + a + "'";
  command += " >'" + dir + "/.stdout' 2>'" + dir + "/.stderr'";
  ProgramRun run;
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_file(dir + "/.stdout");
  run.err = read_file(dir + "/.stderr");
  std::filesystem::remove(dir + "/.stdout");
  std::filesystem::remove(dir + "/.stderr");
  return run;
}

}  // namespace qlx::libconv::testing

// Shared helpers of the lombarix tests: fresh directories, fixtures from text forms,
// running the program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/text_forms.h"

namespace qlx::libconv::testing {

inline std::string fresh_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qlx_lombarix_XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes a text form (a file of the source tree) builds; empty with a failure noted.
inline std::vector<std::uint8_t> build_source(const std::string& path, std::string& error) {
  auto result = tools::build_text_form(read_text(path));
  if (!result.ok) error = path + ": " + result.error;
  return result.bytes;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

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
  run.out = read_text(dir + "/.stdout");
  run.err = read_text(dir + "/.stderr");
  std::filesystem::remove(dir + "/.stdout");
  std::filesystem::remove(dir + "/.stderr");
  return run;
}

}  // namespace qlx::libconv::testing

// Fixtures of the end-to-end tests: a fresh copy of the example installation, and a
// program run with standard input from a file and its output streams captured.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qlx::e2e {

// A temporary directory holding QLX.DAT, COMPEDIT.QLX and an empty data directory
// DATA (the settings name it DATA\), removed at the end.
struct TempInstall {
  std::filesystem::path path;
  TempInstall() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qlx_e2e_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path = ::mkdtemp(buffer.data());
    for (const char* f : {"QLX.DAT", "COMPEDIT.QLX"}) {
      std::filesystem::copy_file(std::filesystem::path(QLX_EXAMPLE_INSTALL) / f, path / f);
    }
    std::filesystem::create_directory(path / "DATA");
  }
  ~TempInstall() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempInstall(const TempInstall&) = delete;
  TempInstall& operator=(const TempInstall&) = delete;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

struct RunResult {
  std::string out, err;
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs program with args in dir; standard input is the file `input` written there,
// standard output and standard error go to files (so neither is a terminal).
inline RunResult run_program(const std::filesystem::path& dir, const std::string& program,
                             const std::vector<std::string>& args, const std::string& input) {
  spit(dir / "stdin.txt", input);
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int in = ::open("stdin.txt", O_RDONLY);
    int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  RunResult result;
  int wstatus = 0;
  if (child > 0 && ::waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  }
  result.out = slurp(dir / "stdout.txt");
  result.err = slurp(dir / "stderr.txt");
  return result;
}

}  // namespace qlx::e2e

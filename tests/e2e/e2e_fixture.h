// Fixtures of the end-to-end tests: a fresh copy of the example installation, and a
// program run with standard input from a file and its output streams captured.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::e2e {

using qlx::testing::read_file;
using qlx::testing::write_file;

// A temporary directory holding QLX.DAT, COMPEDIT.QLX and an empty data directory
// DATA (the settings name it DATA\), removed at the end.
struct TempInstall {
  qlx::testing::TempDir dir;
  const std::filesystem::path path = dir.path();
  TempInstall() {
    for (const char* f : {"QLX.DAT", "COMPEDIT.QLX"}) {
      std::filesystem::copy_file(std::filesystem::path(QLX_EXAMPLE_INSTALL) / f, path / f);
    }
    std::filesystem::create_directory(path / "DATA");
  }
};

// The bytes a text form builds (empty when it does not build).
inline std::string built_text(const std::string& text) {
  auto r = tools::build_text_form(text);
  return r.ok ? std::string(r.bytes.begin(), r.bytes.end()) : std::string();
}

// The library STD (an alias index and an RLC table) and the circuit NAME.CIR, a
// battery and a resistor, in DIR/DATA.
inline void write_amp_circuit(const std::filesystem::path& dir, const std::string& name = "AMP") {
  write_file(dir / "DATA/STD.ALS", built_text("qlxtool ALS\nalias DIO 0 D1N914\n"));
  write_file(dir / "DATA/STD.RLC", built_text("qlxtool RLC\nentry 0 \"RL\" \"4.7K\"\n"));
  write_file(dir / "DATA" / (name + ".CIR"),
             "1\r\nQuoralinx III\r\nVextorine Devices\r\nSTD\r\n 2 \r\nBATTERY\r\n54,30,1,1,1,0,5V\r\n"
             "RESISTOR\r\n60,30,0,1,1,0,RL\r\n 0 \r\n 0 \r\n");
}

// Every regular file below dir (relative name, bytes) but the runner's stdin.txt: what
// a run left behind.
inline std::map<std::string, std::string> files_below(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string name = std::filesystem::relative(entry.path(), dir).generic_string();
    if (name != "stdin.txt") files[name] = read_file(entry.path());
  }
  return files;
}

struct RunResult {
  std::string out, err;
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs program with args in dir, standard input from the file `input` written there.
// Standard output and standard error come back through pipes (so neither is a
// terminal), which also keeps a file size limit (bytes, 0 for none) to the files the
// program writes itself; SIGXFSZ is ignored then, so a write past the limit fails as a
// write on a full disk does instead of killing the program.
inline RunResult run_program(const std::filesystem::path& dir, const std::string& program,
                             const std::vector<std::string>& args, const std::string& input,
                             rlim_t file_size_limit = 0) {
  RunResult result;
  write_file(dir / "stdin.txt", input);
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return result;
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int in = ::open("stdin.txt", O_RDONLY);
    if (in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (file_size_limit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
      rlimit limit{file_size_limit, file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0 && ::poll(fds, 2, -1) >= 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int wstatus = 0;
  if (child > 0 && ::waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  }
  return result;
}

}  // namespace qlx::e2e

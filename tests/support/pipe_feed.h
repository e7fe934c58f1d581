// Test input through a pipe: the read end of a pipe that holds the given bytes and
// then ends, as a file or a script on standard input would.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qlx::testing {

class Feed {
 public:
  explicit Feed(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Feed() { close(fd_); }
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace qlx::testing

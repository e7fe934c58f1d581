// The outcome of a step that reads or writes files: done, or failed naming the file
// that could not be opened, read or written. It is the one way a failure travels
// through the exporter; the caller decides what the failure means for the deck.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qlx::exporter {

class [[nodiscard]] Status {
 public:
  static Status ok() { return Status(); }
  static Status failed(std::string file) { return Status(std::move(file)); }

  bool is_ok() const { return !failed_; }
  bool is_failed() const { return failed_; }
  // The file that failed; empty for a step that succeeded.
  const std::string& file() const { return file_; }

 private:
  Status() = default;
  explicit Status(std::string file) : failed_(true), file_(std::move(file)) {}

  bool failed_ = false;
  std::string file_;
};

}  // namespace qlx::exporter

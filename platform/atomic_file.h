// Output files that are replaced whole or not at all. The bytes go to a temporary file
// in the file's own directory (".NAME.XXXXXX", which directory searches skip), and that
// file is renamed over the name only after everything was written and closed without
// error. A failed or abandoned file is removed, also when the program is ended by
// SIGINT, SIGTERM or SIGHUP, so the earlier file stays as it was and no partial or
// temporary file is left.
//
// A name that is an existing device or pipe (/dev/null, /dev/stdout, a FIFO) is written
// directly; a symbolic link to a regular file replaces the file it points to. The name
// "-" is standard output: its bytes are held until commit, so a failed run writes
// nothing there either.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qlx::platform {

inline constexpr std::string_view kStandardOutputName = "-";

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // an uncommitted file is discarded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts the file for the DOS path (see dos_path.h); false, with the failure
  // recorded (file_failure.h), when it cannot be created.
  bool open(std::string_view dos_path);
  bool is_open() const { return mode_ != Mode::kClosed; }
  // Appends bytes; false once anything failed.
  bool write(std::string_view bytes) {
    // A small piece that fits what is pending is only appended there.
    if (ok_ && (mode_ == Mode::kTemporary || mode_ == Mode::kDirect) && bytes.size() < kDirectWriteSize &&
        pending_.size() + bytes.size() < kPendingLimit) {
      pending_.append(bytes);
      return true;
    }
    return write_piece(bytes);
  }
  // Writes what is pending, closes and renames the file over its name; false, with
  // the failure recorded and the temporary file removed, when any step failed.
  bool commit();
  // Removes the temporary file; the earlier file stays.
  void discard();

 private:
  enum class Mode { kClosed, kTemporary, kDirect, kStandardOutput };
  // What is pending is written out once it reaches kPendingLimit bytes; a piece of
  // kDirectWriteSize bytes or more with nothing pending goes out without a copy.
  static constexpr std::size_t kPendingLimit = 1 << 16;
  static constexpr std::size_t kDirectWriteSize = 1 << 12;
  bool write_piece(std::string_view bytes);
  bool flush_pending();
  bool fail(int error);
  void release_temporary();

  Mode mode_ = Mode::kClosed;
  std::string dos_path_;
  std::filesystem::path target_;
  std::string temporary_;  // its c_str() is what the signal handler removes
  int slot_ = -1;          // its place in the signal handler's list
  int fd_ = -1;
  std::string pending_;
  bool ok_ = true;
};

// Creates or replaces the file with exactly these bytes, through an AtomicFile; false
// when it cannot be created or written completely (the earlier file then stays).
bool write_whole_file(std::string_view dos_path, std::string_view bytes);

}  // namespace qlx::platform

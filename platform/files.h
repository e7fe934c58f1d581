// Whole-file reading and writing under DOS path rules (see dos_path.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace qlx::platform {

// The bytes of an existing file, or empty when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_binary_file(std::string_view dos_path);

// Creates or replaces the file with exactly these bytes; false when it cannot be
// created or written completely, and the earlier file then stays (atomic_file.h).
bool write_binary_file(std::string_view dos_path, std::span<const std::uint8_t> bytes);

// The text of a file with its line ends made uniform: CR LF, a lone LF and a lone CR
// each become one '\n'; a Ctrl-Z byte (0x1A) ends the text. Empty when the file
// cannot be opened or read.
std::optional<std::string> read_text_file(std::string_view dos_path);

// The bytes of a text file as they are, for a reader that applies the line-end rule
// itself while it reads; empty when the file cannot be opened or read.
std::optional<std::string> read_raw_text_file(std::string_view dos_path);

// A file's bytes as read, in storage of their own: read straight into it, with no copy
// and no fill on the way. `room` more bytes are allocated after them, for a reader
// that pads the text (console::TextReader).
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t room = 0;
  std::string_view view() const { return {data.get(), size}; }
};
// The room read_raw_file leaves after the bytes.
inline constexpr std::size_t kFileBytesRoom = 16;

// The bytes of a file as read_raw_text_file gives them, in a FileBytes; empty when the
// file cannot be opened or read.
std::optional<FileBytes> read_raw_file(std::string_view dos_path);

// A Ctrl-Z byte ends a DOS text: the text is cut there (the first part of the
// line-end rule, for a reader that takes the line ends itself).
void end_at_ctrl_z(std::string& text);
// The same on a file's bytes: the bytes cut off become room after them.
void end_at_ctrl_z(FileBytes& bytes);

// The line-end rule of read_text_file applied to bytes already in memory.
std::string normalize_text(std::string_view raw);

// A text file being written: every line goes out with CR LF. All writes are checked;
// ok() stays false once anything failed, and close() reports the final outcome. The
// file replaces its name only at a successful close (atomic_file.h); a writer
// discarded or destroyed before that leaves the earlier file as it was.
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Starts the file; false when it cannot be created.
  bool open(std::string_view dos_path);
  bool is_open() const { return file_.is_open(); }
  // Writes the text followed by CR LF.
  bool write_line(std::string_view text) {
    write_raw(text);
    return write_raw("\r\n");
  }
  // Writes the text as it is (no line end added).
  bool write_raw(std::string_view text) {
    if (!file_.write(text)) ok_ = false;
    return ok_;
  }
  // Writes the rest and puts the file in place; true when every write, the close
  // and the rename succeeded.
  bool close();
  // Drops what was written; the earlier file stays.
  void discard();
  bool ok() const { return ok_; }

 private:
  AtomicFile file_;
  bool ok_ = true;
};

}  // namespace qlx::platform

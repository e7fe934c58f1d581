// Ten numbered slots of open text files. Slot 1 holds every input file read as text,
// slot 2 the deck being written. Every open first closes the slot and clears the I/O
// error flag; a failure sets the flag to kIoError.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/field_input.h"
#include "platform/files.h"

namespace qlx::console {

inline constexpr std::int16_t kIoError = 103;  // the I/O error flag after a failure
inline constexpr int kSlotCount = 10;
inline constexpr int kInputSlot = 1;
inline constexpr int kDeckSlot = 2;

class FileSlots {
 public:
  // The slots report into the caller's I/O error flag (the run-wide one).
  explicit FileSlots(std::int16_t& io_error) : io_error_(io_error) {}

  // Loads the text file into the slot for field reading. Returns the flag.
  std::int16_t open_for_reading(std::string_view dos_path, int slot);
  // Starts the file; each line goes out with CR LF. The file replaces its name only
  // when the slot is closed without error (platform/atomic_file.h). Returns the flag.
  std::int16_t open_for_writing(std::string_view dos_path, int slot);
  // Closes the slot's file if it holds one; for a written file a failed final flush
  // sets the flag to kIoError and the result is false.
  bool close(int slot);
  void close_all();
  // Closes every slot; a file being written is dropped, its earlier file stays.
  void discard_all();

  bool is_open(int slot) const;
  // The field reader of a slot opened for reading (an empty reader otherwise).
  TextReader& reader(int slot = kInputSlot);
  // Writes one line to a slot opened for writing; a failed write sets the flag to kIoError.
  bool write_line(int slot, std::string_view text);

  std::int16_t& io_error() { return io_error_; }

 private:
  struct Slot {
    bool open = false;
    TextReader reader;
    std::unique_ptr<platform::TextWriter> writer;
  };
  std::int16_t& io_error_;
  std::array<Slot, kSlotCount> slots_{};
  TextReader empty_reader_;
};

}  // namespace qlx::console

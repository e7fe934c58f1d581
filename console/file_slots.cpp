/*
 * Keeps text files open under slot numbers, each slot holding either loaded text to read or a
 * writer. Opening releases what the slot held, clears the error flag, and marks the slot open only
 * once the file could be loaded or started. Text is then taken through the slot's reader or sent
 * line by line to its writer, until a close finishes the file or a discard drops it.
 */
#include "console/file_slots.h"

namespace qlx::console {

static bool valid_slot(int slot) { return slot >= 0 && slot < kSlotCount; }

std::int16_t FileSlots::open_for_reading(std::string_view dos_path, int slot) {
  if (!valid_slot(slot)) return io_error_ = kIoError;
  close(slot);
  io_error_ = 0;
  auto text = platform::read_text_file(dos_path);
  if (!text) return io_error_ = kIoError;
  slots_[slot].reader = TextReader(std::move(*text));
  slots_[slot].open = true;
  return io_error_;
}

std::int16_t FileSlots::open_for_writing(std::string_view dos_path, int slot) {
  if (!valid_slot(slot)) return io_error_ = kIoError;
  close(slot);
  io_error_ = 0;
  auto writer = std::make_unique<platform::TextWriter>();
  if (!writer->open(dos_path)) return io_error_ = kIoError;
  slots_[slot].writer = std::move(writer);
  slots_[slot].open = true;
  return io_error_;
}

bool FileSlots::close(int slot) {
  // A slot that holds nothing counts as closed successfully, so the opens and close_all can call
  // this unconditionally.
  if (!valid_slot(slot) || !slots_[slot].open) return true;
  Slot& s = slots_[slot];
  bool ok = true;
  if (s.writer) {
    ok = s.writer->close();
    if (!ok) io_error_ = kIoError;
    // The writer goes even when its close failed, which leaves the slot free for another open.
    s.writer.reset();
  }
  s.reader = TextReader();
  s.open = false;
  return ok;
}

void FileSlots::close_all() {
  for (int i = 0; i < kSlotCount; ++i) close(i);
}

void FileSlots::discard_all() {
  for (Slot& s : slots_) {
    if (s.writer) s.writer->discard();
    s.writer.reset();
    s.reader = TextReader();
    s.open = false;
  }
}

bool FileSlots::is_open(int slot) const { return valid_slot(slot) && slots_[slot].open; }

TextReader& FileSlots::reader(int slot) {
  if (!valid_slot(slot) || !slots_[slot].open || slots_[slot].writer) {
    // Calls without a readable slot share this one reader, so it is renewed each time to drop
    // whatever an earlier caller did to it.
    empty_reader_ = TextReader();
    return empty_reader_;
  }
  return slots_[slot].reader;
}

bool FileSlots::write_line(int slot, std::string_view text) {
  if (!valid_slot(slot) || !slots_[slot].writer || !slots_[slot].writer->write_line(text)) {
    io_error_ = kIoError;
    return false;
  }
  return true;
}

}  // namespace qlx::console

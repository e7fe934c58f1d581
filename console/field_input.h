// Reading the suite's comma-separated text files field by field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "console/text.h"
#include "platform/files.h"

namespace qlx::console {

// A text as a file holds it, or with its line ends made uniform already
// (platform::normalize_text): a Ctrl-Z byte ends it, and a CR, a LF or a CR LF ends a
// line, so both read alike. Reading past the end is not an error: every further field
// and line is empty and every number is 0.
//
// Every field is read where it stands in the text: a number is converted in place and
// a field or line is copied once, into its destination. The readers are defined here
// so that a file's reader runs them without a call per field.
class TextReader {
 public:
  TextReader() = default;
  explicit TextReader(std::string text) : text_(std::move(text)) {
    platform::end_at_ctrl_z(text_);
    point_at_text();
  }
  // The bytes of a file as read (platform::read_raw_file), read where they stand, and
  // padded (pad()).
  explicit TextReader(platform::FileBytes bytes) {
    platform::end_at_ctrl_z(bytes);
    hold_padded(std::move(bytes));
  }
  TextReader(TextReader&& other) noexcept { *this = std::move(other); }
  TextReader& operator=(TextReader&& other) noexcept {
    if (this == &other) return *this;
    text_ = std::move(other.text_);
    bytes_ = std::move(other.bytes_);
    pos_ = other.pos_;
    if (bytes_.data != nullptr) {
      data_ = bytes_.data.get();
      size_ = bytes_.size;
    } else {
      point_at_text();
    }
    other.text_.clear();
    other.bytes_.size = 0;
    other.pos_ = 0;
    other.point_at_text();
    return *this;
  }

  // Characters up to a comma, a line end or the end of the text, none of which is
  // kept. Returns -1 when nothing was read because the text had ended, else 0.
  int read_field(std::string& destination) { return copy_next(destination, true); }
  // read_field, then the decimal conversion of parse_number.
  int read_number(short& destination) {
    if (at_end()) {
      destination = 0;
      return -1;
    }
    pass(field_end(scan_number(here(), text_end(), destination)));
    return 0;
  }
  // Characters up to a line end or the end; commas are kept. Same result as read_field.
  int read_line(std::string& destination) { return copy_next(destination, false); }
  // read_field and read_line without the copy: the characters as they stand in the
  // text, valid while the reader lives; empty once the text has ended.
  std::string_view view_field() { return view_next(true); }
  std::string_view view_line() { return view_next(false); }
  // read_field with the field dropped.
  int skip_field() {
    if (at_end()) return -1;
    pass(field_end(here()));
    return 0;
  }

  // The characters not yet read, for a reader that scans a run of records where they
  // stand with the rules above; it says where it stopped with skip_to.
  std::string_view rest() const { return std::string_view(here(), chars_left()); }
  // Goes on reading at `p`, a position within rest() or its end.
  void skip_to(const char* p) { pos_ = static_cast<std::size_t>(p - data_); }

  bool at_end() const { return pos_ >= size_; }
  // The characters not yet read: at least one for every field still to come.
  std::size_t chars_left() const { return size_ - pos_; }

  // The whole text (up to a Ctrl-Z), read or not, for a reader that keeps what it read
  // as places in it.
  std::string_view text() const { return {data_, size_}; }
  // A reader of a file's bytes keeps kPadding line ends ('\n') after its text, which no
  // read takes: a scanner of rest() may look up to kPadding characters past any place
  // in it without a check, and finds a line end at its end.
  static constexpr std::size_t kPadding = platform::kFileBytesRoom;
  // Makes the reader padded, going on where it was (a text given as a string is
  // copied once).
  void pad() {
    if (bytes_.data != nullptr) return;
    platform::FileBytes copy;
    copy.data = std::make_unique_for_overwrite<char[]>(size_ + kPadding);
    if (size_ != 0) std::memcpy(copy.data.get(), data_, size_);
    copy.size = size_;
    copy.room = kPadding;
    text_ = std::string();
    hold_padded(std::move(copy));
  }

 private:
  // Reads the bytes (cut at a Ctrl-Z already) where they stand, with the padding after
  // them: made room for when the bytes have too little.
  void hold_padded(platform::FileBytes bytes) {
    bytes_ = std::move(bytes);
    if (bytes_.room < kPadding) {
      auto roomier = std::make_unique_for_overwrite<char[]>(bytes_.size + kPadding);
      if (bytes_.size != 0) std::memcpy(roomier.get(), bytes_.data.get(), bytes_.size);
      bytes_.data = std::move(roomier);
      bytes_.room = kPadding;
    }
    std::memset(bytes_.data.get() + bytes_.size, '\n', kPadding);
    data_ = bytes_.data.get();
    size_ = bytes_.size;
  }
  // The text up to the next separator (a comma or a line end, or a line end only)
  // copied to `destination` and passed.
  int copy_next(std::string& destination, bool commas_end) {
    if (at_end()) {
      destination.clear();
      return -1;
    }
    const std::string_view field = view_next(commas_end);
    destination.assign(field.data(), field.size());
    return 0;
  }
  std::string_view view_next(bool commas_end) {
    if (at_end()) return {};
    const char* start = here();
    const char* end = commas_end ? field_end(start) : line_end(start);
    pass(end);
    return std::string_view(start, static_cast<std::size_t>(end - start));
  }
  const char* here() const { return data_ + pos_; }
  const char* text_end() const { return data_ + size_; }
  // The first comma or line end (CR or LF) from `p` on, or the end of the text.
  const char* field_end(const char* p) const {
    const char* end = text_end();
    while (p != end && *p != ',' && *p != '\n' && *p != '\r') ++p;
    return p;
  }
  // The first line end from `p` on, or the end of the text.
  const char* line_end(const char* p) const {
    const char* end = text_end();
    while (p != end && *p != '\n' && *p != '\r') ++p;
    return p;
  }
  // Moves past `separator` (a separator found, or the end of the text), which is read
  // but not kept; a CR LF is one line end.
  void pass(const char* separator) {
    pos_ = static_cast<std::size_t>(separator - data_);
    if (pos_ >= size_) return;
    ++pos_;
    if (*separator == '\r' && pos_ < size_ && data_[pos_] == '\n') ++pos_;
  }
  void point_at_text() {
    data_ = text_.data();
    size_ = text_.size();
  }

  // The text is held in one of the two: a string given, or a file's bytes.
  std::string text_;
  platform::FileBytes bytes_;
  const char* data_ = text_.data();
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace qlx::console

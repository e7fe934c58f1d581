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
  explicit TextReader(std::string text) : text_(std::move(text)) { platform::end_at_ctrl_z(text_); }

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
  void skip_to(const char* p) { pos_ = static_cast<std::size_t>(p - text_.data()); }

  bool at_end() const { return pos_ >= text_.size(); }
  // The characters not yet read: at least one for every field still to come.
  std::size_t chars_left() const { return text_.size() - pos_; }

 private:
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
  const char* here() const { return text_.data() + pos_; }
  const char* text_end() const { return text_.data() + text_.size(); }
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
    pos_ = static_cast<std::size_t>(separator - text_.data());
    if (pos_ >= text_.size()) return;
    ++pos_;
    if (*separator == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace qlx::console

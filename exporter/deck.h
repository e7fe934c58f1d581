// The deck: the deck file, the line buffer every deck line is built in, the one line
// writer that folds lines longer than 80 characters into "+ " continuation lines, and
// the deck's failure state. Numbers are appended in the deck's "%G" notation.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "exporter/data/status.h"
#include "exporter/line_piece.h"
#include "platform/files.h"

namespace qlx::exporter {

inline constexpr std::size_t kDeckLineWidth = 80;

// The value in the deck's "%G" notation: up to 6 significant digits, the shorter of
// fixed and exponent form, trailing zeros dropped, upper-case E and an exponent of a
// sign and three digits (1E-014, 0.001, 2.2E+006).
std::string format_g(float value);
// The same notation for a value computed in double precision.
std::string format_g(double value);
// format_g's text of the value appended to `out`.
void append_g(std::string& out, double value);
// format_g's text of the value written to `text` (room for kGTextSize characters);
// returns its size.
inline constexpr std::size_t kGTextSize = 32;
std::size_t g_text(double value, char* text);
// The decimal text of the number appended to `out` (what "{}" formats).
void append_int(std::string& out, long value);

// Takes one physical line off the front of the buffer and returns it (without line
// end). A buffer of at most 80 characters is returned whole and the buffer emptied.
// A longer one is cut before its last blank at index 1..79: the buffer keeps "+ " and
// the text from that blank on, so the continuation line starts "+  ". A longer buffer
// without such a blank, or whose cut would not shorten it (the blank at index 1 or 2),
// is returned whole, so repeated calls always end.
std::string fold_line(std::string& buffer);
// Where fold_line cuts the buffer: the index of the blank, or npos when it takes the
// buffer whole.
std::size_t fold_point(std::string_view buffer);

// How the deck's lines are written: code page 437 bytes as they are or as UTF-8
// characters, and whether comment lines and the title line are folded like the other
// lines or written whole (a simulator that joins every "+" line to the card above
// would join a folded comment's rest to the card before the comment).
struct DeckLineForm {
  bool utf8_text = false;
  bool fold_comments = true;
  bool operator==(const DeckLineForm&) const = default;
};

class Deck {
 public:
  // Creates (or truncates) the deck file and starts a deck: the buffer empty, no
  // failure. A file that cannot be created fails naming it.
  Status open(std::string path);
  // Writes the rest and puts the file in place of its name; a failed flush, close or
  // rename is a failed write.
  void close();
  // Drops the file being written: the earlier file of that name stays as it was.
  void discard();
  const std::string& path() const { return path_; }
  // The line form of the deck being written; a deck opened starts with the default.
  void set_line_form(DeckLineForm form) { line_form_ = form; }
  DeckLineForm line_form() const { return line_form_; }
  // Whether lines are written as every line after the title is: what is recorded
  // below is the same whenever this holds and the line form is the same.
  bool past_title() const { return title_written_; }

  // While a record is given, the bytes of every line written (line ends included) go to
  // it too; nullptr stops that. They are copied to it when recording stops, or when the
  // output buffer is handed to the file before: till then they stand together there.
  void record_lines(std::string* record) {
    take_recorded();
    record_ = record;
    record_from_ = output_size_;
  }
  // Writes bytes recorded before, as they stand, in place of writing their lines again.
  // While lines are recorded, the bytes are not: the record gets the lines alone.
  void write_recorded(std::string_view bytes) {
    title_written_ = true;
    if (record_ != nullptr) {
      write_recorded_while_recording(bytes);
      return;
    }
    put(bytes);
  }

  std::string line_buffer;

  // Writes one physical line of the line buffer and leaves the rest in the buffer.
  void write_line();
  // Writes the whole line buffer, folding as often as needed; the buffer ends empty.
  // After a failed write the rest of the buffer is dropped.
  void write_whole_line() {
    if (!write_fitting_line()) write_folded_line();
  }
  // Puts the text in the line buffer and writes it whole.
  void write_text_line(std::string_view text);

  // Writes the line put together in `line`, a LineText of the line buffer, whole, as
  // write_whole_line writes it. A line that fits goes from the LineText to the output
  // with its line end at once, without a copy in the line buffer.
  [[gnu::always_inline]] void write_line_text(LineText& line) {
    element_line_written_ = true;
    const std::size_t size = line.size();
    static_assert(LineText::kCapacity >= kDeckLineWidth);
    if (line.in_buffer() && size <= kDeckLineWidth && !line_form_.utf8_text &&
        kDeckLineWidth + 2 <= output_capacity_ - output_size_) {
      title_written_ = true;
      // One fixed-width store of a whole line's width, as write_fitting_line makes.
      char* const out = output_.get() + output_size_;
      std::memcpy(out, line.data(), kDeckLineWidth);
      out[size] = '\r';
      out[size + 1] = '\n';
      output_size_ += size + 2;
      return;
    }
    write_line_text_through(line);
  }
  // An element's line: the line buffer emptied for it, and whether its handler wrote
  // its line itself (with write_line_text) or left it, or a comment, in the buffer.
  void start_element_line() {
    line_buffer.clear();
    element_line_written_ = false;
  }
  bool element_line_written() const { return element_line_written_; }
  // Appends "%s%G" of the label and the value to the line buffer.
  void append_value(std::string_view label, float value) {
    // Values make the long lines (a card's parameters): room for a folded line and
    // its rest at once, where the buffer would otherwise grow step by step.
    if (line_buffer.capacity() < 2 * kDeckLineWidth) line_buffer.reserve(2 * kDeckLineWidth);
    append_value(line_buffer, label, value);
  }
  // The same text appended to `out`, a text that goes into the line buffer later.
  void append_value(std::string& out, std::string_view label, float value) {
    char text[kGTextSize];
    const char* end = write_value(text, value);
    out += label;
    out.append(text, static_cast<std::size_t>(end - text));
  }

  // Writes "%G" of the value at `out`, which has room for kGTextSize characters, and
  // returns where the text ends. A value whose text was made before is copied in one
  // fixed-width store.
  char* write_value(char* out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const ValueText& slot = (*value_texts_)[value_slot(bits)];
    if (slot.size == 0 || slot.bits != bits) return write_new_value(out, value);
    std::memcpy(out, slot.text.data(), slot.text.size());
    return out + slot.size;
  }

  // The failure state. A failed write makes the deck a failed one, whatever else
  // happened; a library file that fails to load while the deck is written leaves a
  // deck that lacks what it refers to, so the first such file is kept.
  bool write_failed() const { return failure_ == Failure::kWrite; }
  void library_failed(const std::string& file);
  // The file the run's I/O error names for this deck: the deck itself after a failed
  // write, else the first library file that failed; none for a complete deck.
  std::optional<std::string> failed_file() const;

 private:
  enum class Failure { kNone, kLibrary, kWrite };

  // Writes the physical line that starts at `start` of the buffer, with its line end;
  // returns where fold_point cut it (from `start`), npos when it was written whole. The
  // buffer's text stays as it was, but for a line end that may be appended after an
  // uncut line.
  std::size_t write_physical_line(std::string& buffer, std::size_t start);
  // Most lines fit: a line of at most 80 characters (and no UTF-8 text to make) is
  // written with its line end at once, without looking for a cut, and the buffer
  // emptied, as write_physical_line would write it; false for any other line.
  bool write_fitting_line() {
    const std::size_t size = line_buffer.size();
    if (size > kDeckLineWidth || line_form_.utf8_text) return false;
    title_written_ = true;
    if (kDeckLineWidth + 2 <= output_capacity_ - output_size_ && line_buffer.capacity() >= kDeckLineWidth) {
      // Copied in one fixed-width store of a whole line's width, the line end after
      // the text: the buffer has room for it, and the bytes past the line are
      // overwritten by the next one or never handed to the file.
      char* const out = output_.get() + output_size_;
      std::memcpy(out, line_buffer.data(), kDeckLineWidth);
      out[size] = '\r';
      out[size + 1] = '\n';
      output_size_ += size + 2;
    } else {
      line_buffer.push_back('\r');
      line_buffer.push_back('\n');
      write_bytes(line_buffer);
    }
    line_buffer.clear();
    return true;
  }
  // write_whole_line of a line that does not fit.
  void write_folded_line();
  // write_line_text of a line that does not go straight to the output: put in the line
  // buffer and written from there.
  void write_line_text_through(LineText& line);
  // Writes bytes to the deck (and so to the record); a failed write makes a failed deck.
  void write_bytes(std::string_view bytes) { put(bytes); }
  void write_recorded_while_recording(std::string_view bytes);
  // Appends the bytes put in the output buffer since recording started, or since the
  // buffer was last handed to the file, to the record.
  void take_recorded() {
    if (record_ != nullptr && output_size_ > record_from_)
      record_->append(output_.get() + record_from_, output_size_ - record_from_);
    record_from_ = output_size_;
  }
  // Copies the bytes into the output buffer, handing it to the file first when they
  // do not fit.
  void put(std::string_view bytes) {
    if (bytes.size() > output_capacity_ - output_size_) {
      put_through(bytes);
      return;
    }
    std::memcpy(output_.get() + output_size_, bytes.data(), bytes.size());
    output_size_ += bytes.size();
  }
  // put of bytes that do not fit what is left of the buffer.
  void put_through(std::string_view bytes);
  // Hands the output buffer to the file and empties it; a failed write makes a failed
  // deck.
  void flush_output();

  // The deck's bytes not yet handed to the file: every line is copied here once, and
  // the file takes the buffer in pieces large enough that it writes them as they are.
  // Its capacity is 0 while no file is open, so that every write goes to put_through.
  static constexpr std::size_t kOutputSize = std::size_t{1} << 16;
  std::unique_ptr<char[]> output_;
  std::size_t output_size_ = 0;
  std::size_t output_capacity_ = 0;

  std::unique_ptr<platform::TextWriter> writer_;
  std::string path_;
  DeckLineForm line_form_;
  bool title_written_ = false;
  bool element_line_written_ = false;
  std::string* record_ = nullptr;
  std::size_t record_from_ = 0;  // where the output buffer's bytes not yet in the record start
  Failure failure_ = Failure::kNone;
  std::string failed_file_;

  // The texts of the values written last, by the bits of the float: a deck repeats the
  // parameters of its library records in card after card.
  struct ValueText {
    std::uint32_t bits = 0;
    std::uint8_t size = 0;  // 0: empty slot (no value's text is empty)
    std::array<char, 15> text{};
  };
  static constexpr std::size_t kValueSlots = 4096;
  // The high bits of the bits times an odd constant, which every bit moves.
  static std::size_t value_slot(std::uint32_t bits) {
    // The product's top 12 bits: one of the 4096 slots.
    static_assert(kValueSlots == std::size_t{1} << 12);
    return (bits * 0x9E3779B1u) >> 20;
  }
  // write_value of a value whose text is not in its slot: made there and kept.
  char* write_new_value(char* out, float value);
  std::unique_ptr<std::array<ValueText, kValueSlots>> value_texts_ =
      std::make_unique<std::array<ValueText, kValueSlots>>();
};

}  // namespace qlx::exporter

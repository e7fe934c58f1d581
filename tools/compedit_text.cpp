// The text form of the component definitions file COMPEDIT.QLX. One line per item of
// the layout in formats/definitions.h, in file order:
//
//   qlxtool COMPEDIT
//   image SEGMENT OFFSET [length LENGTH]   array image header words (length: only when
//                                          it differs from the payload's size)
//   word0 V                                W(0), not used by the readers
//   kinds NT                               0..75
//   kind I "NAME" class C shape G unused U1 U2 U3 U4 pins "ORDER"   (NT lines, I = 1..NT)
//   spare V                                the word after the kind records
//   pb G V ...                             PB(G..G+10), seven lines, G = 0, 11, .., 66
//   slot S DX DY                           pin offsets of slots 0..PB(76)-1, in order
//   extra V ...                            optional: further payload words
//   pad N                                  optional: N zero words closing the payload
//
// Quoted texts hold up to 16 (name) or 8 (pin order) characters, padded with blanks in
// the file; \" \\ and \xHH stand for a quote, a backslash and any byte, so that every
// file has a text form. Fields are separated by blanks; empty lines and lines starting
// with '#' are skipped by build, and dump writes neither. dump writes the one canonical
// form, so dump(build(t)) == t for a text t in that form.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "formats/array_image.h"
#include "formats/bytes.h"
#include "formats/definitions.h"
#include "tools/text_forms.h"
#include "tools/text_lines.h"

namespace qlx::tools {

namespace {

using formats::kFirstKindWord;
using formats::kKindClassWord;
using formats::kKindNameChars;
using formats::kKindNameWord;
using formats::kKindPinOrderWord;
using formats::kKindRecordWords;
using formats::kKindShapeWord;
using formats::kKindUnusedCount;
using formats::kKindUnusedWord;
using formats::kMaxKinds;
using formats::kPinOrderChars;
using formats::kShapePinEntries;

constexpr int kPbPerLine = 11;  // 77 = 7 lines of 11
constexpr int kExtraPerLine = 11;

// The same rules serve the line reader, the tokenizer and the quoting in dump, so whatever dump
// quotes is decoded the same way by build.
constexpr TextRules kRules{.dos_line_ends = true,
                           .blanks = " \t",
                           .comments_after_blanks = true,
                           .skip_first_line = false,
                           .quoting = Quoting::kEscaped};

// After a successful next() there is at least one token, because blank lines are skipped. The code
// relies on this when it reads tokens.front() without a check.
struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

std::string line_error(int number, std::string_view what) {
  return fmt::format("line {}: {}", number, what);
}

// Reads the lines of the text form from the build input, one at a time.
class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(content_lines(text, kRules)) {}

  // The next line that is not empty or a comment; false at the end or on an error.
  bool next(Line& line) {
    // A false result has two meanings: with error empty the text has ended, with error set the
    // line could not be split. Callers must look at error to tell them apart.
    if (pos_ >= lines_.size()) return false;
    const TextLine& l = lines_[pos_++];
    std::string err;
    auto tokens = tokenize(l.text, kRules, err);
    if (!tokens) {
      error = line_error(l.number, err);
      return false;
    }
    line.number = l.number;
    line.tokens = std::move(*tokens);
    last_number = l.number;
    return true;
  }

  // The next line, which must start with the keyword.
  bool expect(Line& line, std::string_view keyword) {
    if (!next(line)) {
      if (error.empty()) {
        // The text ended without an error of its own, so the message points just after the last
        // line taken. Blank lines and comments after that line are not counted.
        error = line_error(last_number + 1, fmt::format("text ends where \"{}\" was expected", keyword));
      }
      return false;
    }
    // A quoted word is never accepted as a keyword, even if its text matches.
    if (line.tokens.front().quoted || line.tokens.front().text != keyword) {
      error = line_error(line.number, fmt::format("\"{}\" expected, found \"{}\"", keyword,
                                                  line.tokens.front().text));
      return false;
    }
    return true;
  }

  // Looks at the keyword of the next line without taking it.
  std::string peek_keyword() {
    // Both the position and last_number are put back, so the next call reads the same line again.
    // If that line cannot be split, the keyword comes back empty and the following expect() fails
    // on it with the same error.
    std::size_t saved = pos_;
    int saved_last = last_number;
    Line l;
    std::string kw;
    if (next(l) && !l.tokens.front().quoted) kw = l.tokens.front().text;
    pos_ = saved;
    last_number = saved_last;
    return kw;
  }

  std::string error;
  int last_number = 0;

 private:
  std::vector<TextLine> lines_;
  std::size_t pos_ = 0;
};

// The token must be a number from end to end, so "12x", "+5" and a quoted "5" are refused. A value
// too large for a long gets the same message. The result is stored only on success, which lets a
// caller keep its default when a field fails.
bool parse_int(const Line& line, std::size_t index, long lo, long hi, long& out, std::string& error,
               std::string_view what) {
  if (index >= line.tokens.size()) {
    error = line_error(line.number, fmt::format("{} missing", what));
    return false;
  }
  const Token& t = line.tokens[index];
  long v = 0;
  auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
  if (t.quoted || t.text.empty() || r.ec != std::errc() || r.ptr != t.text.data() + t.text.size()) {
    error = line_error(line.number, fmt::format("{}: \"{}\" is not a whole number", what, t.text));
    return false;
  }
  if (v < lo || v > hi) {
    error = line_error(line.number, fmt::format("{} {} out of range {}..{}", what, v, lo, hi));
    return false;
  }
  out = v;
  return true;
}

// Words are signed in this text form: the bit pattern FFFF has to be written as -1, and 65535 is
// out of range.
bool parse_word(const Line& line, std::size_t index, std::int16_t& out, std::string& error,
                std::string_view what) {
  long v = 0;
  if (!parse_int(line, index, -32768, 32767, v, error, what)) return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

// The count includes the keyword itself, so "word0 5" has two fields.
bool expect_count(const Line& line, std::size_t count, std::string& error) {
  if (line.tokens.size() == count) return true;
  error = line_error(line.number, fmt::format("{} fields expected, found {}", count, line.tokens.size()));
  return false;
}

bool expect_field(const Line& line, std::size_t index, std::string_view word, std::string& error) {
  if (index < line.tokens.size() && !line.tokens[index].quoted && line.tokens[index].text == word) {
    return true;
  }
  // Tokens are indexed from 0 but reported from 1.
  error = line_error(line.number, fmt::format("\"{}\" expected as field {}", word, index + 1));
  return false;
}

bool parse_quoted(const Line& line, std::size_t index, std::size_t width, std::string& out,
                  std::string& error, std::string_view what) {
  if (index >= line.tokens.size() || !line.tokens[index].quoted) {
    error = line_error(line.number, fmt::format("{} expected as a quoted text", what));
    return false;
  }
  out = line.tokens[index].text;
  // The width is checked after decoding, so an escape such as \x41 counts as one character. A text
  // that is too long is refused, not cut.
  if (out.size() > width) {
    error = line_error(line.number, fmt::format("{} longer than {} characters", what, width));
    return false;
  }
  return true;
}

// Words are stored low byte first: -2 becomes FE FF. Going through the unsigned type makes the
// shift bring down the high byte without the sign.
void push_word(std::vector<std::uint8_t>& payload, std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  payload.push_back(static_cast<std::uint8_t>(u & 0xFF));
  payload.push_back(static_cast<std::uint8_t>(u >> 8));
}

// A stored text field as a quoted token, its trailing blanks dropped.
std::string quoted(std::span<const std::uint8_t> field) {
  std::size_t n = field.size();
  while (n > 0 && field[n - 1] == ' ') --n;
  return quoted_text(std::string_view(reinterpret_cast<const char*>(field.data()), n), kRules.quoting);
}

}  // namespace

// The lines must come in file order because each one appends its words to the payload as it is
// read, and the readers find their data by position. A failure returns at once without setting ok,
// and the image is assembled only after the last line has passed.
TextFormResult build_compedit(std::string_view text) {
  TextFormResult r;
  Parser p(text);
  Line line;
  // An empty message stands for the parser's own error.
  auto fail = [&](const std::string& e) {
    r.error = e.empty() ? p.error : e;
    return r;
  };
  std::string error;
  if (!p.next(line) || line.tokens.size() != 2 || line.tokens[0].text != "qlxtool" ||
      line.tokens[1].text != "COMPEDIT") {
    return fail(p.error.empty() ? line_error(1, "expected \"qlxtool COMPEDIT\"") : p.error);
  }
  // Header.
  if (!p.expect(line, "image")) return fail(p.error);
  // The length stays -1 unless the line gives one, which keeps an explicit length of 0 distinct
  // from none.
  long segment = 0, offset = 0, length = -1;
  if (line.tokens.size() != 3 && line.tokens.size() != 5) {
    return fail(line_error(line.number, "\"image SEGMENT OFFSET [length LENGTH]\" expected"));
  }
  // The header numbers are unsigned 16-bit values, unlike the payload words, which are signed.
  if (!parse_int(line, 1, 0, 65535, segment, error, "segment") ||
      !parse_int(line, 2, 0, 65535, offset, error, "offset")) {
    return fail(error);
  }
  if (line.tokens.size() == 5 && (!expect_field(line, 3, "length", error) ||
                                  !parse_int(line, 4, 0, 65535, length, error, "length"))) {
    return fail(error);
  }
  std::vector<std::uint8_t> payload;
  std::int16_t w = 0;
  if (!p.expect(line, "word0")) return fail(p.error);
  if (!expect_count(line, 2, error) || !parse_word(line, 1, w, error, "word0")) return fail(error);
  push_word(payload, w);
  // Kinds.
  if (!p.expect(line, "kinds")) return fail(p.error);
  long nt = 0;
  // The count fixes how many kind lines must follow and where the later tables start in the
  // payload.
  if (!expect_count(line, 2, error) || !parse_int(line, 1, 0, kMaxKinds, nt, error, "kind count")) {
    return fail(error);
  }
  push_word(payload, static_cast<std::int16_t>(nt));
  for (long i = 1; i <= nt; ++i) {
    if (!p.expect(line, "kind")) return fail(p.error);
    long number = 0;
    std::string name, order;
    std::int16_t cls = 0, shape = 0;
    std::int16_t unused[kKindUnusedCount] = {};
    // The number is read with a wide range so that a misplaced line gets the message about the
    // kind expected here, not one about a range.
    if (!expect_count(line, 14, error) || !parse_int(line, 1, -999999, 999999, number, error, "kind number")) {
      return fail(error);
    }
    if (number != i) return fail(line_error(line.number, fmt::format("kind {} expected here, found {}", i, number)));
    if (!parse_quoted(line, 2, kKindNameChars, name, error, "kind name") ||
        !expect_field(line, 3, "class", error) || !parse_word(line, 4, cls, error, "class") ||
        !expect_field(line, 5, "shape", error) || !parse_word(line, 6, shape, error, "shape") ||
        !expect_field(line, 7, "unused", error)) {
      return fail(error);
    }
    // The four unused values are fields 8 to 11. With "pins" at 12 and the order at 13 this makes
    // the 14 fields checked above.
    for (std::size_t u = 0; u < kKindUnusedCount; ++u) {
      if (!parse_word(line, 8 + u, unused[u], error, "unused value")) return fail(error);
    }
    if (!expect_field(line, 12, "pins", error) ||
        !parse_quoted(line, 13, kPinOrderChars, order, error, "pin order")) {
      return fail(error);
    }
    // The record, word by word in layout order.
    std::vector<std::uint8_t> record(2 * kKindRecordWords, 0);
    // The layout constants count words, so they are doubled to give byte positions. Each value
    // goes to its own place, which is why the order of fields in the text need not match the order
    // in the record.
    formats::put_i16(record, 2 * kKindShapeWord, shape);
    formats::put_i16(record, 2 * kKindClassWord, cls);
    for (std::size_t u = 0; u < kKindUnusedCount; ++u) {
      formats::put_i16(record, 2 * (kKindUnusedWord + u), unused[u]);
    }
    formats::put_text(record, 2 * kKindNameWord, kKindNameChars, name);
    formats::put_text(record, 2 * kKindPinOrderWord, kPinOrderChars, order);
    payload.insert(payload.end(), record.begin(), record.end());
  }
  // Without this look ahead, a surplus kind line would only be reported as a missing "spare",
  // which hides the wrong count.
  if (p.peek_keyword() == "kind") {
    p.next(line);
    return fail(line_error(line.number, fmt::format("more kind lines than the {} announced", nt)));
  }
  if (!p.expect(line, "spare")) return fail(p.error);
  if (!expect_count(line, 2, error) || !parse_word(line, 1, w, error, "spare")) return fail(error);
  // This word must directly precede the pin table, since dump reads it from the position just
  // before PB(0).
  push_word(payload, w);
  // Shape pin table.
  std::int16_t pb_last = 0;
  // The lines start at 0, 11, .. 66, so the last value read is PB(66 + 10) = PB(76). It is left in
  // pb_last and sets the number of slot lines.
  for (int g = 0; g < kShapePinEntries; g += kPbPerLine) {
    if (!p.expect(line, "pb")) return fail(p.error);
    long start = 0;
    if (!expect_count(line, 2 + kPbPerLine, error) || !parse_int(line, 1, 0, 76, start, error, "pb index")) {
      return fail(error);
    }
    if (start != g) return fail(line_error(line.number, fmt::format("pb {} expected here", g)));
    for (int k = 0; k < kPbPerLine; ++k) {
      if (!parse_word(line, 2 + k, w, error, fmt::format("PB({})", g + k))) return fail(error);
      push_word(payload, w);
      pb_last = w;
    }
  }
  // Pin offsets: exactly PB(76) slots.
  for (long s = 0; s < pb_last; ++s) {
    const bool got = p.next(line);
    if (!got && !p.error.empty()) return fail(p.error);
    // The end of the text and a line with another keyword are both reported as a missing slot.
    // Only the line number differs: the found line, or the one after the last line taken.
    if (!got || line.tokens.front().quoted || line.tokens.front().text != "slot") {
      return fail(line_error(got ? line.number : p.last_number + 1,
                             fmt::format("PB(76) = {} needs slot lines 0..{}; slot {} missing",
                                         pb_last, pb_last - 1, s)));
    }
    long number = 0;
    std::int16_t dx = 0, dy = 0;
    // PB(76) is a signed word, so no slot number above 32766 can be needed.
    if (!expect_count(line, 4, error) || !parse_int(line, 1, 0, 32767, number, error, "slot number")) {
      return fail(error);
    }
    if (number != s) return fail(line_error(line.number, fmt::format("slot {} expected here, found {}", s, number)));
    if (!parse_word(line, 2, dx, error, "dx") || !parse_word(line, 3, dy, error, "dy")) return fail(error);
    // A slot takes two words, dx first, so PB(76) = 3 adds six words to the payload.
    push_word(payload, dx);
    push_word(payload, dy);
  }
  // Optional further words.
  while (p.next(line)) {
    // A quoted first field gives an empty keyword and so ends in the "unexpected" message.
    const std::string& kw = line.tokens.front().quoted ? std::string() : line.tokens.front().text;
    if (kw == "extra") {
      if (line.tokens.size() < 2) return fail(line_error(line.number, "\"extra\" needs at least one value"));
      // Any number of values and of extra lines is accepted. Eleven to a line is only how dump
      // lays them out.
      for (std::size_t k = 1; k < line.tokens.size(); ++k) {
        if (!parse_word(line, k, w, error, "extra word")) return fail(error);
        push_word(payload, w);
      }
    } else if (kw == "pad") {
      long n = 0;
      // A count of 0 is refused, and dump leaves the line out when there are no closing zeros.
      if (!expect_count(line, 2, error) || !parse_int(line, 1, 1, 100000000, n, error, "pad count")) {
        return fail(error);
      }
      // The count is in words, so "pad 3" adds six bytes.
      payload.insert(payload.end(), 2 * static_cast<std::size_t>(n), 0);
      // A further line that cannot be split also makes next() return false. It is not lost,
      // because the error check after the loop catches it.
      if (p.next(line)) return fail(line_error(line.number, "nothing may follow \"pad\""));
      break;
    } else if (kw == "slot") {
      return fail(line_error(line.number, fmt::format("more slot lines than PB(76) = {}", pb_last)));
    } else {
      return fail(line_error(line.number, fmt::format("unexpected \"{}\" (extra or pad expected)", kw)));
    }
  }
  // The loop ends both at the end of the text and on a line that cannot be split; only the second
  // leaves an error.
  if (!p.error.empty()) return fail(p.error);
  r.bytes = formats::build_array_image(payload, static_cast<std::uint16_t>(segment),
                                       static_cast<std::uint16_t>(offset));
  // A given length replaces the header's length word even when it disagrees with the payload. The
  // cast keeps the low 16 bits, so 65535 is stored as FFFF.
  if (length >= 0) formats::put_i16(r.bytes, formats::kLengthOffset, static_cast<std::int16_t>(length));
  r.ok = true;
  return r;
}

// Sizes and counts are checked before the words they protect are read, and the output goes to a
// local string first. On failure the caller's text is therefore unchanged and only error is set.
bool dump_compedit(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error) {
  auto header = formats::read_array_image_header(bytes);
  if (!header) {
    error = "shorter than the 7-byte array image header";
    return false;
  }
  // The text form has no field for the marker, so another value could not be given back by build.
  if (header->marker != formats::kArrayImageMarker) {
    error = fmt::format("first byte is {:#04x}, not the array image marker 0xFD", header->marker);
    return false;
  }
  std::span<const std::uint8_t> payload(bytes.data() + formats::kArrayImageHeaderSize,
                                        bytes.size() - formats::kArrayImageHeaderSize);
  // Everything after the header is written as words, which leaves no way to express a single last
  // byte.
  if (payload.size() % 2 != 0) {
    error = fmt::format("payload of {} bytes is not a whole number of words", payload.size());
    return false;
  }
  const std::size_t words = payload.size() / 2;
  auto word = [&](std::size_t i) { return formats::get_i16(payload, 2 * i); };
  // The argument is a number of words, not an index: reading word 1 needs 2.
  auto need = [&](std::size_t n, std::string_view what) {
    if (words >= n) return true;
    error = fmt::format("payload ends after {} words, {} needs {}", words, what, n);
    return false;
  };
  if (!need(2, "the kind count")) return false;
  const int nt = word(formats::kKindCountWord);
  // This must come before the table positions are worked out, because they depend on the count.
  if (nt < 0 || nt > kMaxKinds) {
    error = fmt::format("{} component kinds (0..{} allowed)", nt, kMaxKinds);
    return false;
  }
  const std::size_t pb = formats::shape_pin_table_word(nt);
  if (!need(pb + kShapePinEntries, "the shape pin table")) return false;
  // A negative PB(76) counts as no slots, as in build. The words after the table then come out as
  // extra and pad lines.
  const int slots = std::max<int>(0, word(pb + kShapePinEntries - 1));
  const std::size_t offsets = formats::pin_offsets_word(nt);
  if (!need(offsets + 2 * static_cast<std::size_t>(slots), fmt::format("PB(76) = {}", slots))) return false;

  std::string out = "qlxtool COMPEDIT\n";
  out += fmt::format("image {} {}", header->segment, header->offset);
  // The header's length has only 16 bits, so it is compared with the payload size cut to 16 bits.
  // For a payload of 65540 bytes a stored length of 4 counts as matching and is not written.
  if (header->length != static_cast<std::uint16_t>(payload.size() & 0xFFFF)) {
    out += fmt::format(" length {}", header->length);
  }
  out += "\n";
  out += fmt::format("word0 {}\n", word(0));
  out += fmt::format("kinds {}\n", nt);
  for (int i = 1; i <= nt; ++i) {
    // Kinds are numbered from 1 but stored from 0, so kind 1 lies at kFirstKindWord itself.
    const std::size_t p = kFirstKindWord + kKindRecordWords * static_cast<std::size_t>(i - 1);
    std::string name = quoted(payload.subspan(2 * (p + kKindNameWord), kKindNameChars));
    std::string order = quoted(payload.subspan(2 * (p + kKindPinOrderWord), kPinOrderChars));
    // The widths only align the columns and never cut a value. A full name of 16 characters with
    // its quotes fills the 18 places, and one with escapes may run past them.
    out += fmt::format("kind {:>2} {:<18} class {:>2} shape {:>2} unused", i, name,
                       word(p + kKindClassWord), word(p + kKindShapeWord));
    for (std::size_t u = 0; u < kKindUnusedCount; ++u) out += fmt::format(" {:>3}", word(p + kKindUnusedWord + u));
    out += fmt::format(" pins {}\n", order);
  }
  out += fmt::format("spare {}\n", word(pb - 1));
  for (int g = 0; g < kShapePinEntries; g += kPbPerLine) {
    out += fmt::format("pb {:>2}", g);
    for (int k = 0; k < kPbPerLine; ++k) out += fmt::format(" {:>3}", word(pb + static_cast<std::size_t>(g + k)));
    out += "\n";
  }
  for (int s = 0; s < slots; ++s) {
    const std::size_t at = offsets + 2 * static_cast<std::size_t>(s);
    out += fmt::format("slot {:>3} {:>3} {:>3}\n", s, word(at), word(at + 1));
  }
  // Further words: explicit up to the last non-zero one, then the zeros as a count.
  std::size_t rest = offsets + 2 * static_cast<std::size_t>(slots);
  // This is one past the last non-zero word, or the start of the rest if there is none. With 5 0 7
  // 0 0 left over, it lies three words in, which gives "extra 5 0 7" and "pad 2".
  std::size_t last_nonzero = rest;
  for (std::size_t i = rest; i < words; ++i) {
    if (word(i) != 0) last_nonzero = i + 1;
  }
  for (std::size_t i = rest; i < last_nonzero; i += kExtraPerLine) {
    out += "extra";
    // The inner limit stops a short last line at the final non-zero word: 13 words become lines of
    // 11 and 2.
    for (std::size_t k = i; k < std::min(last_nonzero, i + kExtraPerLine); ++k) out += fmt::format(" {}", word(k));
    out += "\n";
  }
  const std::size_t zeros = words - last_nonzero;
  if (zeros > 0) out += fmt::format("pad {}\n", zeros);
  text = std::move(out);
  return true;
}

}  // namespace qlx::tools

// The field syntax of the old circuit file: fields separated by commas or line ends,
// leading blanks skipped; text fields may be quoted, number fields are decimal 16-bit
// integers that also end at a blank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlx::converter {

enum class FieldStatus { kOk, kEnd, kMalformed };

// One component record of the old file as read: its text (a view into the reader's
// text) and its four numbers.
struct OldRecord {
  std::string_view text;
  std::int16_t code = 0;
  std::int16_t nodes_a = 0;
  std::int16_t nodes_b = 0;
  std::int16_t position = 0;
};

class OldFieldReader {
 public:
  // The text as the file holds it: a line ends at CR LF, a lone LF or a lone CR, and a
  // Ctrl-Z byte (0x1A) ends the text (the rule of platform::read_text_file, applied
  // while the fields are read, so the text needs no pass of its own).
  explicit OldFieldReader(std::string text);
  // The reader points into its own text: it stays where it was made.
  OldFieldReader(const OldFieldReader&) = delete;
  OldFieldReader& operator=(const OldFieldReader&) = delete;

  // A text field. Unquoted: up to the next comma or line end, inner and trailing
  // blanks kept. Quoted: up to the closing quote (commas included; an unclosed quote
  // ends at the line end); anything from the closing quote to the next separator is
  // dropped. kEnd when the file had already ended.
  FieldStatus read_text(std::string& destination) {
    std::string_view field;
    const FieldStatus status = read_text_view(field);
    destination.assign(field);
    return status;
  }

  // The same field as a view into the reader's text, valid while the reader lives; no
  // copy is made (most records' texts are decided on before anything keeps them).
  FieldStatus read_text_view(std::string_view& destination);

  // A number field: optional sign and decimal digits in -32768..32767, ending at a
  // comma, a blank or a line end. Empty or anything else is kMalformed.
  FieldStatus read_number(std::int16_t& destination) {
    if (read_plain_number(p_, destination)) return FieldStatus::kOk;
    return read_number_by_rule(destination);
  }

  // A component record: its text and its four numbers.
  FieldStatus read_record(OldRecord& record) {
    // The fields are read through a local cursor. Most texts are quoted and followed by
    // a comma, and are read here; any other by the full rule.
    const char* p = p_;
    const char* const quoted = p + 1;
    const char* q = quoted;
    if (*p == '"') {
      while ((kSeparators[static_cast<unsigned char>(*q)] & kEndsQuoted) == 0) ++q;
    }
    if (*p == '"' && *q == '"' && q[1] == ',') {
      record.text = std::string_view(quoted, static_cast<std::size_t>(q - quoted));
      p = q + 2;
    } else {
      const FieldStatus status = read_text_view(record.text);
      if (status != FieldStatus::kOk) return status;
      p = p_;
    }
    // Each plain number is read where it stands.
    FieldStatus status = FieldStatus::kOk;
    auto number = [&](std::int16_t& destination) {
      if (read_plain_number(p, destination)) return true;
      p_ = p;
      status = read_number_by_rule(destination);
      p = p_;
      return status == FieldStatus::kOk;
    };
    if (!number(record.code) || !number(record.nodes_a) || !number(record.nodes_b) || !number(record.position)) {
      return status;
    }
    p_ = p;
    return FieldStatus::kOk;
  }

  // What the last failure was, with the line it happened on, for the console.
  const std::string& error() const { return error_; }

 private:
  // Most number fields are plain: one to five digits up to 32767 and a comma or line
  // end. Those are read here and p moved past the comma; anything else (a sign, blanks,
  // more digits, the end of the text) is left to the full rule. The reads need no end
  // test: they stop at the first character that is no digit, at the latest at the zero
  // byte every std::string keeps after its text.
  static bool read_plain_number(const char*& p, std::int16_t& destination) {
    unsigned value = digit_value(p[0]);
    if (value > 9) return false;
    std::size_t n = 1;
    for (unsigned digit; n < 5 && (digit = digit_value(p[n])) <= 9; ++n) value = value * 10 + digit;
    const char next = p[n];
    if (value > 32767) return false;
    if (next == ',') {
      p += n + 1;
    } else if (next == '\n' || next == '\r') {
      p = past_separator(p + n);
    } else {
      return false;
    }
    destination = static_cast<std::int16_t>(value);
    return true;
  }

  // The characters a field's scan stops at, one bit per kind of field: a zero byte
  // stops both, so the scans need no end test (the text ends in the one std::string
  // keeps after it; one inside the text is passed over).
  static constexpr unsigned char kEndsUnquoted = 1;  // comma, line end
  static constexpr unsigned char kEndsQuoted = 2;    // closing quote, line end
  static constexpr std::array<unsigned char, 256> kSeparators = [] {
    std::array<unsigned char, 256> stops{};
    stops[static_cast<unsigned char>(',')] = kEndsUnquoted;
    stops[static_cast<unsigned char>('"')] = kEndsQuoted;
    stops[static_cast<unsigned char>('\n')] = kEndsUnquoted | kEndsQuoted;
    stops[static_cast<unsigned char>('\r')] = kEndsUnquoted | kEndsQuoted;
    stops[0] = kEndsUnquoted | kEndsQuoted;
    return stops;
  }();
  static const char* scan_to(const char* p, const char* end, unsigned char kind);
  // Past the separator at p: a comma or a line end, CR LF counting as one.
  static const char* past_separator(const char* p) { return p + 1 + (p[0] == '\r' && p[1] == '\n'); }
  static unsigned digit_value(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }
  FieldStatus read_number_by_rule(std::int16_t& destination);
  FieldStatus premature_end();
  std::size_t line_at(const char* position) const;

  std::string text_;
  const char* begin_;
  const char* end_;
  const char* p_;  // the next field
  std::string error_;
};

}  // namespace qlx::converter

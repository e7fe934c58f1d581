// The line reader and the tokenizer that every text form reads its lines with. The
// forms differ in a few rules (which line ends count, which characters separate
// fields, how a text is quoted); each form names its rules once and the reader and
// tokenizer follow them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::tools {

// How a text field is written.
enum class Quoting {
  // "TEXT" with \" \\ and \xHH standing for a quote, a backslash and any byte; a blank
  // (or the line end) must follow the closing quote.
  kEscaped,
  // "TEXT" running to the next quote, nothing escaped; the next field may follow the
  // closing quote at once.
  kPlain,
  // A keyword from the first column, one blank, and the rest of the line as one text
  // with \\ and \xHH escapes (so that leading and trailing blanks are kept).
  kRestOfLine,
};

struct TextRules {
  // True: CR LF, LF and a lone CR end a line and Ctrl-Z ends the text, as the suite
  // reads its text files. False: LF ends a line and a CR before it is dropped.
  bool dos_line_ends = false;
  // The characters that separate fields.
  std::string_view blanks = " ";
  // True: a line of blanks, and a '#' after leading blanks, are skipped as well as an
  // empty line and a '#' in the first column.
  bool comments_after_blanks = true;
  // True: the first line (the "qlxtool KIND" line that chose the form) is not returned.
  bool skip_first_line = true;
  Quoting quoting = Quoting::kPlain;
};

struct TextLine {
  int number = 0;  // 1 for the first line of the text
  std::string text;
};

// The lines of a text form that hold something: empty lines and comments skipped.
std::vector<TextLine> content_lines(std::string_view text, const TextRules& rules);

struct Token {
  std::string text;  // a quoted field without its quotes, escapes decoded
  bool quoted = false;
};

// The fields of one line; empty with an error text when a quoted text is open or an
// escape is malformed.
std::optional<std::vector<Token>> tokenize(std::string_view line, const TextRules& rules,
                                           std::string& error);

// A text as a field that tokenize reads back: in quotes for kEscaped and kPlain (the
// caller makes sure a kPlain text holds no quote), with escapes where the rule has
// them (bytes outside blank..'~' as \xHH, and for kRestOfLine a last blank too).
std::string quoted_text(std::string_view text, Quoting quoting);

}  // namespace qlx::tools

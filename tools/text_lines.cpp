/*
 * Cuts a text into its content lines, cuts a line into tokens, and writes a text so that it can be
 * read back as a token. What counts as a blank, a comment or a quote comes from the TextRules
 * passed in, so content_lines and tokenize need the same rules for one text, and quoted_text needs
 * the same quoting. Token errors carry no line number; the number kept in each TextLine is there
 * to supply it.
 */
#include "tools/text_lines.h"

#include <charconv>

#include <fmt/format.h>

#include "platform/files.h"

namespace qlx::tools {
namespace {

// Without comments_after_blanks, a line of blanks counts as content, and so does a '#' that is not
// the first character.
bool skipped(std::string_view line, const TextRules& rules) {
  if (!rules.comments_after_blanks) return line.empty() || line.front() == '#';
  std::size_t first = line.find_first_not_of(rules.blanks);
  return first == std::string_view::npos || line[first] == '#';
}

bool is_blank(char c, const TextRules& rules) { return rules.blanks.find(c) != std::string_view::npos; }

// kAtEnd is kept apart so that a backslash at the end of a quoted text is reported as a missing
// closing quote; rest_of_line treats all failures alike.
enum class Escape { kOk, kAtEnd, kBadHex, kUnknown };

// Decodes the escape whose backslash is just before s[i] and moves i past it. A quote
// escape is one only where the rule quotes texts in quotes.
Escape decode_escape(std::string_view s, std::size_t& i, bool quote_escape, std::string& out) {
  if (i >= s.size()) return Escape::kAtEnd;
  const char e = s[i];
  if (e == '\\' || (quote_escape && e == '"')) {
    out += e;
    ++i;
    return Escape::kOk;
  }
  // The x and two digits must fit in what is left, so "\x4" at the very end of a line is an
  // unknown escape, not a malformed one.
  if (e != 'x' || i + 3 > s.size()) return Escape::kUnknown;
  unsigned v = 0;
  auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
  // from_chars is content with one digit, so the end pointer has to be checked too: in "\x4G" it
  // stops after the 4. For "\x41" the value is 0x41 and the letter A is added.
  if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return Escape::kBadHex;
  out += static_cast<char>(v);
  i += 3;
  return Escape::kOk;
}

// A quoted text starting at s[i] (its opening quote); i ends past the closing quote.
std::optional<std::string> escaped_quoted(std::string_view s, std::size_t& i, std::string& error) {
  std::string text;
  ++i;
  while (i < s.size()) {
    const char c = s[i++];
    if (c == '"') return text;
    if (c != '\\') {
      text += c;
      continue;
    }
    switch (decode_escape(s, i, true, text)) {
      case Escape::kOk:
        break;
      case Escape::kAtEnd:
        error = "quoted text without its closing quote";
        return std::nullopt;
      case Escape::kBadHex:
        error = "malformed \\x escape (two hex digits expected)";
        return std::nullopt;
      case Escape::kUnknown:
        error = "unknown escape in a quoted text (\\\" \\\\ \\xHH allowed)";
        return std::nullopt;
    }
  }
  error = "quoted text without its closing quote";
  return std::nullopt;
}

// The first word is one token and all that follows a single blank is the other. Further blanks
// belong to the text: with a space as blank, "AB  C" gives "AB" and " C". "AB " gives an empty
// second token, while "AB" gives no second token. Quotes are ordinary characters here.
std::optional<std::vector<Token>> rest_of_line(std::string_view line, const TextRules& rules,
                                               std::string& error) {
  std::size_t blank = 0;
  while (blank < line.size() && !is_blank(line[blank], rules)) ++blank;
  std::vector<Token> tokens{{std::string(line.substr(0, blank)), false}};
  if (blank == line.size()) return tokens;
  Token text{{}, true};
  for (std::size_t i = blank + 1; i < line.size();) {
    const char c = line[i++];
    if (c != '\\') {
      text.text += c;
    } else if (decode_escape(line, i, false, text.text) != Escape::kOk) {
      error = "bad escape (\\\\ or \\xHH)";
      return std::nullopt;
    }
  }
  tokens.push_back(std::move(text));
  return tokens;
}

}  // namespace

std::vector<TextLine> content_lines(std::string_view text, const TextRules& rules) {
  std::string normalized;
  if (rules.dos_line_ends) {
    // normalized owns the characters text now refers to, so it must live until the loop ends. The
    // lines returned are copies and do not depend on it.
    normalized = platform::normalize_text(text);
    text = normalized;
  }
  std::vector<TextLine> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before the skip test, so blank lines and comments keep their place in the numbering.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if ((number == 1 && rules.skip_first_line) || skipped(line, rules)) continue;
    lines.push_back({number, std::string(line)});
  }
  return lines;
}

std::optional<std::vector<Token>> tokenize(std::string_view line, const TextRules& rules,
                                           std::string& error) {
  if (rules.quoting == Quoting::kRestOfLine) return rest_of_line(line, rules, error);
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && is_blank(line[i], rules)) ++i;
    if (i >= line.size()) break;
    Token t;
    // A quote has a meaning only at the start of a token; inside a bare word it is an ordinary
    // character.
    if (line[i] != '"') {
      while (i < line.size() && !is_blank(line[i], rules)) t.text += line[i++];
    } else if (rules.quoting == Quoting::kPlain) {
      // Plain quoting has no escapes, so the next quote always closes the text. No blank is
      // required after it: "a"b gives the two tokens a and b.
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        error = "unclosed quote";
        return std::nullopt;
      }
      t = {std::string(line.substr(i + 1, close - i - 1)), true};
      i = close + 1;
    } else {
      auto text = escaped_quoted(line, i, error);
      if (!text) return std::nullopt;
      if (i < line.size() && !is_blank(line[i], rules)) {
        error = "a blank must follow a quoted text";
        return std::nullopt;
      }
      t = {std::move(*text), true};
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::string quoted_text(std::string_view text, Quoting quoting) {
  // Nothing is escaped here, so a text that contains a quote would not read back as one token.
  if (quoting == Quoting::kPlain) return fmt::format("\"{}\"", text);
  const bool in_quotes = quoting == Quoting::kEscaped;
  std::string out = in_quotes ? "\"" : "";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes above 0x7F fall in the upper range tested below and print as two hex
    // digits.
    const auto c = static_cast<unsigned char>(text[i]);
    // Without closing quotes, a space at the end of the line could not be seen, so the last one is
    // written as \x20. Spaces before it stay as they are.
    const bool last_blank = !in_quotes && c == ' ' && i + 1 == text.size();
    if (c == '\\' || (in_quotes && c == '"')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E || last_blank) {
      out += fmt::format("\\x{:02X}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return in_quotes ? out + "\"" : out;
}

}  // namespace qlx::tools

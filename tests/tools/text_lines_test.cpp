// The shared line reader and tokenizer: which lines each set of rules skips, and how
// each quoting rule splits, decodes and writes its fields.
#include "tools/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlx::tools {
namespace {

// With these rules a lone CR also ends a line, 0x1A ends the text, and the first line is returned
// like the others.
constexpr TextRules kEscaped{.dos_line_ends = true, .blanks = " \t", .skip_first_line = false,
                             .quoting = Quoting::kEscaped};
// The defaults apply to the rest: the first line is skipped, and a tab is ordinary text, so "a\tb"
// stays one field.
constexpr TextRules kPlain{.quoting = Quoting::kPlain};
// Here a "#" after blanks is content, since blanks can belong to the text that follows the
// keyword.
constexpr TextRules kRest{.comments_after_blanks = false, .quoting = Quoting::kRestOfLine};

// "NUMBER:TEXT" for each line returned.
std::vector<std::string> numbered(std::string_view text, const TextRules& rules) {
  // The numbers are the reader's own and count skipped lines too, so an error can point into the
  // original text.
  std::vector<std::string> out;
  for (const auto& line : content_lines(text, rules)) out.push_back(std::to_string(line.number) + ":" + line.text);
  return out;
}

TEST(TextLines, EachRuleSetSkipsItsOwnLines) {
  const std::string text = "qlxtool X\r\na\r\n\n  # c\n \t\n#c\nb\rc\x1a" "d\n";
  EXPECT_EQ(numbered(text, kEscaped), (std::vector<std::string>{"1:qlxtool X", "2:a", "7:b", "8:c"}));
  EXPECT_EQ(numbered(text, kPlain), (std::vector<std::string>{"2:a", "5: \t", "7:b\rc\x1a" "d"}));
  EXPECT_EQ(numbered(text, kRest), (std::vector<std::string>{"2:a", "4:  # c", "5: \t", "7:b\rc\x1a" "d"}));
}

// Tokens joined by "|", a quoted one as [text]; "error: ..." on failure.
std::string tokens(std::string_view line, const TextRules& rules) {
  // Comparing addresses finds the first token, which gets no bar. An empty first token therefore
  // shows as a leading bar, as in "|[line x]".
  std::string error;
  auto t = tokenize(line, rules, error);
  if (!t) return "error: " + error;
  std::string out;
  for (const auto& token : *t) out += (&token == &t->front() ? "" : "|") + (token.quoted ? "[" + token.text + "]" : token.text);
  return out;
}

TEST(TextLines, QuotingRules) {
  struct Row {
    const TextRules& rules;
    std::string line, expected;
  };
  // In the rest-of-line rows just one blank separates the keyword, and further blanks belong to
  // the text. "line " thus has an empty second token, while "line" has none.
  const std::vector<Row> rows = {
      {kEscaped, "kind\t1 \"A \\\"Q\\\" \\\\\" \"\\x41\\x0a\"", "kind|1|[A \"Q\" \\]|[A\n]"},
      {kEscaped, "a\"b \"\"", "a\"b|[]"},
      {kEscaped, "\"ab\"c", "error: a blank must follow a quoted text"},
      {kEscaped, "\"ab", "error: quoted text without its closing quote"},
      {kEscaped, "\"a\\", "error: quoted text without its closing quote"},
      {kEscaped, "\"\\x4", "error: unknown escape in a quoted text (\\\" \\\\ \\xHH allowed)"},
      {kEscaped, "\"\\x4\"", "error: malformed \\x escape (two hex digits expected)"},
      {kPlain, "entry 0 \"a\\x\"\"b\" c\"d", "entry|0|[a\\x]|[b]|c\"d"},
      {kPlain, "a\tb  \"\"", "a\tb|[]"},
      {kPlain, "entry \"R", "error: unclosed quote"},
      {kRest, "line  A\\\\\\x41 \"", "line|[ A\\A \"]"},
      {kRest, "line ", "line|[]"},
      {kRest, "line", "line"},
      {kRest, " line x", "|[line x]"},
      {kRest, "line \\\"", "error: bad escape (\\\\ or \\xHH)"},
      {kRest, "line \\x4", "error: bad escape (\\\\ or \\xHH)"},
  };
  for (const auto& row : rows) EXPECT_EQ(tokens(row.line, row.rules), row.expected) << row.line;
}

TEST(TextLines, QuotedTextsReadBack) {
  // The extra blank at the end would be lost if a writer or reader trimmed the text.
  const std::string all_bytes = [] {
    std::string s;
    for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
    return s + " ";
  }();
  for (Quoting q : {Quoting::kEscaped, Quoting::kRestOfLine}) {
    const TextRules rules{.quoting = q};
    // The rest-of-line form is only recognised after a keyword, so one is put in front. In both
    // forms the text is then the last token.
    std::string line = (q == Quoting::kRestOfLine ? "line " : "") + quoted_text(all_bytes, q);
    std::string error;
    auto t = tokenize(line, rules, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->back().text, all_bytes);
    // A raw CR or LF in the output would let the line reader cut the text in two.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  }
  EXPECT_EQ(quoted_text("A \"B\" ", Quoting::kEscaped), "\"A \\\"B\\\" \"");
  EXPECT_EQ(quoted_text("A\\ ", Quoting::kRestOfLine), "A\\\\\\x20");
  EXPECT_EQ(quoted_text("A B", Quoting::kPlain), "\"A B\"");
}

}  // namespace
}  // namespace qlx::tools

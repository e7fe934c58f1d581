// The text form of the user function file (UTX): "line TEXT" for each line ended by
// CR LF, "tail TEXT" for a last piece without one. TEXT runs to the end of the line,
// with \\ and \xHH for a backslash and any byte (a last blank as \x20, so that it shows).
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tools/text_forms.h"
#include "tools/text_lines.h"

namespace qlx::tools {
namespace {

// Lines split at LF; only an empty line and a '#' in the first column are skipped,
// since a text may start with blanks.
constexpr TextRules kRules{.dos_line_ends = false,
                           .blanks = " ",
                           .comments_after_blanks = false,
                           .skip_first_line = true,
                           .quoting = Quoting::kRestOfLine};

}  // namespace

TextFormResult build_user_functions(std::string_view text) {
  TextFormResult result;
  bool tail_seen = false;
  for (const TextLine& line : content_lines(text, kRules)) {
    std::string error;
    auto fields = tokenize(line.text, kRules, error);
    if (!fields) {
      result.error = fmt::format("line {}: {}", line.number, error);
      return result;
    }
    const std::string& keyword = fields->front().text;
    const bool is_tail = keyword == "tail";
    if ((keyword != "line" && !is_tail) || fields->size() != 2 || tail_seen) {
      result.error = fmt::format("line {}: expected \"line TEXT\" (\"tail TEXT\" last)", line.number);
      return result;
    }
    const std::string& content = (*fields)[1].text;
    result.bytes.insert(result.bytes.end(), content.begin(), content.end());
    if (is_tail) {
      tail_seen = true;
    } else {
      result.bytes.push_back('\r');
      result.bytes.push_back('\n');
    }
  }
  result.ok = true;
  return result;
}

bool dump_user_functions(const std::vector<std::uint8_t>& bytes, std::string& text, std::string&) {
  text = "qlxtool UTX\n";
  std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find("\r\n", pos);
    if (end == std::string_view::npos) {
      text += "tail " + quoted_text(all.substr(pos), kRules.quoting) + "\n";
      break;
    }
    text += "line " + quoted_text(all.substr(pos, end - pos), kRules.quoting) + "\n";
    pos = end + 2;
  }
  return true;
}

}  // namespace qlx::tools

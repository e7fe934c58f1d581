/*
 * Cuts, trims and converts field texts. left, right and from turn their request into a start and
 * count for middle, which does the range checks. trim and slash_split copy what trim_view and
 * slash_views find; those views point into the caller's text, which must outlive them.
 */
#include "console/text.h"

#include <algorithm>
#include <cmath>

#include "console/leading_number.h"
#include "platform/dos_path.h"

namespace qlx::console {

std::string middle(std::string_view source, long start, long count) {
  long len = static_cast<long>(source.size());
  if (start < 1 || count < 0 || start > len) return {};
  // With "ABCDE" and start 3, three characters remain, so a count of 9 is cut to 3 and gives
  // "CDE".
  long avail = len - start + 1;
  if (count > avail) count = avail;
  return std::string(source.substr(static_cast<std::size_t>(start - 1),
                                   static_cast<std::size_t>(count)));
}

std::string left(std::string_view source, long count) { return middle(source, 1, count); }

std::string right(std::string_view source, long count) {
  // For "ABCDE", a count of 2 starts at 4 and gives "DE"; a count of 6 starts at 0, which middle
  // answers with an empty text.
  return middle(source, static_cast<long>(source.size()) - count + 1, count);
}

std::string from(std::string_view source, long start) { return middle(source, start, 32767); }

std::string trim_leading(std::string_view source) {
  std::size_t i = 0;
  while (i < source.size() && source[i] == ' ') ++i;
  return std::string(source.substr(i));
}

std::string trim_trailing(std::string_view source) {
  std::size_t n = source.size();
  while (n > 0 && source[n - 1] == ' ') --n;
  return std::string(source.substr(0, n));
}

std::string trim(std::string_view source) { return std::string(trim_view(source)); }

std::string_view trim_view(std::string_view source) {
  const std::size_t first = source.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // A non-blank is known to exist here, so the backward search cannot fail.
  return source.substr(first, source.find_last_not_of(' ') - first + 1);
}

long position(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 1;
  std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

std::string cut_at_dot(std::string_view text) {
  // Without a dot, find returns npos, which substr takes as the whole text.
  return std::string(text.substr(0, text.find('.')));
}

double round_down(double value) { return std::floor(value); }

std::string to_upper(std::string_view text) { return platform::upper(text); }

SlashViews slash_views(std::string_view text) {
  SlashViews parts;
  for (std::string_view* part : {&parts.part1, &parts.part2, &parts.part3}) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
      *part = text;  // the last part; any later ones stay empty
      break;
    }
    *part = text.substr(0, slash);
    // Steps past the slash, so "1K//100" yields an empty second part rather than skipping it.
    text.remove_prefix(slash + 1);
  }
  return parts;
}

SlashParts slash_split(std::string_view text) {
  const SlashViews views = slash_views(text);
  const auto slashes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/'));
  // Empty parts count too: "1K/" has 2. "a/b/c/d" would make 4 and is held at 3.
  return {std::string(views.part1), std::string(views.part2), std::string(views.part3), std::min<std::size_t>(slashes + 1, 3)};
}

short parse_number(std::string_view text) {
  short value = 0;
  // The returned end pointer is not needed here. "40000" wraps to -25536, and "12AB" gives 12.
  scan_number(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace qlx::console

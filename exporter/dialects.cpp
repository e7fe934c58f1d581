/*
 * Matches a command-line word against the kDialectWords rows and builds the list of accepted words
 * from the same rows, so both stay in step.
 */
#include "exporter/dialects.h"

#include "platform/dos_path.h"

namespace qlx::exporter {

std::optional<int> dialect_number(std::string_view word) {
  for (const DialectWords& d : kDialectWords) {
    for (std::string_view w : d.words) {
      // Skipping empty slots keeps an empty word from selecting row 2.
      if (!w.empty() && platform::equal_ignoring_case(w, word)) return d.number;
    }
  }
  return std::nullopt;
}

std::string dialect_choices() {
  std::string text;
  for (const DialectWords& d : kDialectWords) {
    if (!text.empty()) text += "; ";
    std::size_t count = 0;
    while (count < d.words.size() && !d.words[count].empty()) ++count;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += i + 1 == count ? " or " : ", ";
      text += d.words[i];
    }
  }
  return text;
}

}  // namespace qlx::exporter

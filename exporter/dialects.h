// The SPICE dialects a command line may name: each by its number or one of its words,
// in any case. A new dialect is one more row.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qlx::exporter {

struct DialectWords {
  int number;                              // the dialect's number (spice_dialect)
  std::array<std::string_view, 3> words;   // its number as text first; unused words empty
};

inline constexpr std::array<DialectWords, 2> kDialectWords = {{
    {1, {"1", "spice", "berkeley"}},
    {2, {"2", "pspice", ""}},
}};

// The dialect a word names; empty for any other text.
std::optional<int> dialect_number(std::string_view word);

// The words, for messages: "1, spice or berkeley; 2 or pspice".
std::string dialect_choices();

}  // namespace qlx::exporter

// Hash tables keyed by text that are looked up by a string_view, without making a
// string of the text sought.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qlx::exporter {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A value per text: the first entry of that text, in the tables that use it.
template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

using NameIndex = TextMap<int>;

}  // namespace qlx::exporter

// Tables kept by a name's text and looked up by a string_view, without a string
// built per look-up.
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

// A map from a text to a value, looked up by any string_view.
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Names looked up in a table of the current library, kept by their text: the first
// entry of that name.
using NameIndex = TextMap<int>;

}  // namespace qlx::exporter

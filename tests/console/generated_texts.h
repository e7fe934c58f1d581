// Inputs and expectations shared by the tests that check a reader's numbers against
// their definition on every short text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/leading_number.h"

namespace qlx::console::testing {

// Every text of 1 to max_length characters of the alphabet.
inline std::vector<std::string> every_text(std::string_view alphabet, int max_length) {
  std::vector<std::string> texts;
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= max_length; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : shorter)
      for (char c : alphabet) longer.push_back(t + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  return texts;
}

// The number a field reads as: what leading_integer_text finds, wrapped to 16 bits.
inline short wrapped_leading_integer(std::string_view text) {
  const IntegerText parts = leading_integer_text(text);
  long value = 0;
  for (char c : parts.digits) value = (value * 10 + (c - '0')) % 65536;
  if (parts.negative) value = (65536 - value) % 65536;
  return static_cast<short>(static_cast<unsigned short>(value));
}

}  // namespace qlx::console::testing

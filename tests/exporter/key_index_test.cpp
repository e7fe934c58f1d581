// The packed key index: every key of every size finds its own number, keys that differ
// in one byte anywhere (the overlapping last word included) stay apart, and growing and
// clearing keep what the index holds.
#include "exporter/key_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlx::exporter {
namespace {

// Keys of 0 to 40 bytes, each with variants that differ from it in a single byte.
std::vector<std::string> sample_keys() {
  std::vector<std::string> keys;
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string key;
    for (std::size_t k = 0; k < size; ++k) key += static_cast<char>('a' + (k * 7 + size) % 26);
    keys.push_back(key);
    for (std::size_t k = 0; k < size; ++k) {
      std::string other = key;
      other[k] = static_cast<char>(other[k] ^ 0x20);
      keys.push_back(other);
    }
    keys.push_back(key + '\0');  // a zero byte more is another key
  }
  return keys;
}

TEST(SameKey, EqualExactlyWhenEveryByteIs) {
  const std::vector<std::string> keys = sample_keys();
  for (const std::string& a : keys)
    for (const std::string& b : keys) EXPECT_EQ(same_key(a, b), a == b) << '"' << a << "\" \"" << b << '"';
}

TEST(KeyIndex, EachKeyFindsItsNumberThroughGrowth) {
  const std::vector<std::string> keys = sample_keys();
  KeyIndex index;
  EXPECT_EQ(index.find("absent"), KeyIndex::kNone);
  for (std::size_t n = 0; n < keys.size(); ++n) {
    const auto number = static_cast<std::uint32_t>(n);
    ASSERT_EQ(index.find_or_add(keys[n], number), number) << "key " << n << " was taken for another";
  }
  EXPECT_EQ(index.size(), keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n) {
    EXPECT_EQ(index.find(keys[n]), n) << "key " << n;
    EXPECT_EQ(index.find_or_add(keys[n], 99999), n) << "a key added again keeps its first number";
  }
  EXPECT_EQ(index.size(), keys.size());
  EXPECT_EQ(index.find("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"), KeyIndex::kNone);
}

TEST(KeyIndex, NumberCanBeChangedAndClearEmpties) {
  KeyIndex index;
  index.find_or_add("MODEL", 1) = 7;
  EXPECT_EQ(index.find("MODEL"), 7u);
  EXPECT_EQ(index.find("model"), KeyIndex::kNone);  // bytes, not case-folded names
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.find("MODEL"), KeyIndex::kNone);
  EXPECT_EQ(index.find_or_add("MODEL", 3), 3u);
}

}  // namespace
}  // namespace qlx::exporter

namespace qlx::exporter {
namespace {

TEST(NumberIndex, KeysThatShareMostBitsStayApart) {
  // Packed model keys: library << 40 | kind << 24 | record << 8 | type letter.
  std::vector<std::uint64_t> keys;
  for (std::uint64_t library = 0; library < 3; ++library)
    for (std::uint64_t kind = 1; kind <= 4; ++kind)
      for (std::uint64_t record = 0; record < 50; ++record)
        for (std::uint64_t letter : {'D', 'N', 'P'}) keys.push_back(library << 40 | kind << 24 | record << 8 | letter);
  keys.push_back(0);
  NumberIndex index;
  EXPECT_EQ(index.find(keys[0]), NumberIndex::kNone);
  for (std::size_t n = 0; n < keys.size(); ++n) ASSERT_EQ(index.find_or_add(keys[n], static_cast<std::uint32_t>(n)), n);
  EXPECT_EQ(index.size(), keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n) EXPECT_EQ(index.find(keys[n]), n);
  EXPECT_EQ(index.find(std::uint64_t{7} << 40), NumberIndex::kNone);
  index.find_or_add(keys[5], 0) = 1234;
  EXPECT_EQ(index.find(keys[5]), 1234u);

  // A cleared index forgets every key, and a key added again takes its new number.
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  for (std::size_t n = 0; n < keys.size(); n += 7) EXPECT_EQ(index.find(keys[n]), NumberIndex::kNone);
  EXPECT_EQ(index.find_or_add(keys[5], 99), 99u);
  EXPECT_EQ(index.find(keys[5]), 99u);
  EXPECT_EQ(index.find(keys[6]), NumberIndex::kNone);
}

}  // namespace
}  // namespace qlx::exporter

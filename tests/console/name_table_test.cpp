#include "console/name_table.h"

#include <gtest/gtest.h>

#include <bit>

#include <cstring>
#include <random>
#include <string>

namespace qlx::console {
namespace {

// The packed form against a plain copy into a zeroed buffer, and the upper-case words
// against the byte rule, for every size, with every byte value in every position.
TEST(PackedName, AgreesWithACopyAndTheByteRule) {
  std::mt19937 random(7);
  for (std::size_t size = 0; size <= kPackedNameBytes; ++size) {
    for (int round = 0; round < 600; ++round) {
      // Bytes before and after the name that a load must not take in.
      std::string around(size + 32, '\xff');
      char* name = around.data() + 16;
      for (std::size_t k = 0; k < size; ++k)
        name[k] = static_cast<char>(round < 256 ? (round + 37 * k) % 256 : random() % 256);
      const PackedName packed = pack_name(std::string_view(name, size));
      char bytes[16] = {};
      std::memcpy(bytes, name, size);
      std::uint64_t low = 0, high = 0;
      std::memcpy(&low, bytes, 8);
      std::memcpy(&high, bytes + 8, 8);
      ASSERT_EQ(packed.low, low) << size << " " << round;
      ASSERT_EQ(packed.high, high) << size << " " << round;

      char upper[16];
      for (std::size_t k = 0; k < 16; ++k)
        upper[k] = bytes[k] >= 'a' && bytes[k] <= 'z' ? static_cast<char>(bytes[k] - 32) : bytes[k];
      std::uint64_t upper_low = 0, upper_high = 0;
      std::memcpy(&upper_low, upper, 8);
      std::memcpy(&upper_high, upper + 8, 8);
      ASSERT_EQ(upper_word(packed.low), upper_low) << size << " " << round;
      ASSERT_EQ(upper_word(packed.high), upper_high) << size << " " << round;
    }
  }
}

// The first zero byte of a word is the lowest one marked, whatever the bytes around it.
TEST(ZeroBytes, LowestMarkIsTheFirstZeroByte) {
  using packed_detail::zero_bytes;
  EXPECT_EQ(zero_bytes(0x0101010101010101ull), 0u);
  EXPECT_EQ(zero_bytes(0xFFFFFFFFFFFFFFFFull), 0u);
  EXPECT_EQ(zero_bytes(0x8080808080808080ull), 0u);
  for (int at = 0; at < 8; ++at) {
    for (std::uint64_t fill : {0x0101010101010101ull, 0xFFFFFFFFFFFFFFFFull, 0x2F2F2F2F2F2F2F2Full}) {
      const std::uint64_t word = fill & ~(std::uint64_t{0xFF} << (8 * at));
      const std::uint64_t marks = zero_bytes(word);
      ASSERT_NE(marks, 0u) << at;
      EXPECT_EQ(std::countr_zero(marks), 8 * at + 7) << at << " " << fill;
    }
  }
}

}  // namespace
}  // namespace qlx::console

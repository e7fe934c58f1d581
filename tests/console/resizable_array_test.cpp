#include "console/resizable_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace qlx::console {
namespace {

template <typename T>
bool all_zero(std::span<const T> values) {
  for (T v : values) {
    if (v != T{}) return false;
  }
  return true;
}

bool all_zero_bytes(std::span<std::uint8_t> bytes) {
  for (auto b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

TEST(ResizableArray, OneDimensionZeroFilledAndRecreated) {
  Array1D<std::int16_t> kinds;
  EXPECT_TRUE(kinds.empty());
  kinds.free();  // freeing an empty handle does nothing
  EXPECT_TRUE(kinds.empty());
  kinds.create(501);
  EXPECT_EQ(kinds.size(), 501u);
  EXPECT_EQ(kinds.bytes().size(), 1002u);
  EXPECT_TRUE(all_zero(kinds.values()));
  kinds[500] = -1;
  kinds.create(10);  // recreating frees the old array and zeroes the new one
  EXPECT_EQ(kinds.size(), 10u);
  EXPECT_TRUE(all_zero(kinds.values()));
  kinds.free();
  EXPECT_TRUE(kinds.empty());
  EXPECT_EQ(kinds.bytes().size(), 0u);
}

TEST(ResizableArray, TwoDimensionsRowsAreContiguousRuns) {
  Array2D<std::int16_t> pins;
  pins.create(8, 501);
  EXPECT_EQ(pins.bytes().size(), 2u * 8 * 501);
  EXPECT_TRUE(all_zero_bytes(pins.bytes()));
  pins.at(3, 7) = 0x1234;
  // Row k starts at byte 2 * 501 * k.
  std::int16_t stored;
  std::memcpy(&stored, pins.bytes().data() + 2 * (501 * 3 + 7), 2);
  EXPECT_EQ(stored, 0x1234);
  pins.create(2, 3);
  EXPECT_EQ(pins.rows(), 2u);
  EXPECT_EQ(pins.columns(), 3u);
  EXPECT_TRUE(all_zero_bytes(pins.bytes()));
  pins.free();
  pins.free();
  EXPECT_TRUE(pins.empty());
  EXPECT_EQ(pins.rows(), 0u);
}

TEST(ResizableArray, ThreeDimensionsFollowTheAddressFormula) {
  // The parameter array: 2 x parameters x 50 floats.
  Array3D<float> params;
  const std::size_t d1 = 2, d2 = 5, d3 = 50;
  params.create(d1, d2, d3);
  ASSERT_EQ(params.bytes().size(), 4 * d1 * d2 * d3);
  EXPECT_TRUE(all_zero_bytes(params.bytes()));
  for (std::size_t i = 0; i < d1; ++i)
    for (std::size_t j = 0; j < d2; ++j)
      for (std::size_t k = 0; k < d3; ++k) params.at(i, j, k) = float(i * 10000 + j * 100 + k);
  // Element (i, j, k) lies at 4 * ((j + i * d2) * d3 + k) in the block an image loads.
  for (std::size_t i = 0; i < d1; ++i)
    for (std::size_t j = 0; j < d2; ++j)
      for (std::size_t k = 0; k < d3; ++k) {
        float v;
        std::memcpy(&v, params.bytes().data() + 4 * ((j + i * d2) * d3 + k), 4);
        ASSERT_EQ(v, float(i * 10000 + j * 100 + k)) << i << "," << j << "," << k;
      }
  // A model kind with fewer parameters: the larger array goes, the new one is zero.
  params.create(2, 3, 50);
  EXPECT_EQ(params.extent(0), 2u);
  EXPECT_EQ(params.extent(1), 3u);
  EXPECT_EQ(params.extent(2), 50u);
  EXPECT_EQ(params.bytes().size(), 4u * 2 * 3 * 50);
  EXPECT_TRUE(all_zero_bytes(params.bytes()));
  params.free();
  EXPECT_TRUE(params.empty());
  EXPECT_EQ(params.extent(1), 0u);
  params.free();
}

TEST(ResizableArrayDeathTest, ImpossibleSizesPrintTheShapeMessage) {
  constexpr auto huge = std::numeric_limits<std::size_t>::max() / 2;
  EXPECT_EXIT(Array1D<std::int16_t>().create(huge), testing::ExitedWithCode(1),
              "^redim1 error\n$");
  EXPECT_EXIT(Array2D<std::int16_t>().create(huge, 4), testing::ExitedWithCode(1),
              "^redim2 error\n$");
  // A shape whose element count does not fit in a size is refused, not wrapped.
  EXPECT_EXIT(Array3D<float>().create(std::size_t{1} << 40, std::size_t{1} << 40, 2),
              testing::ExitedWithCode(1), "^redim3_ error\n$");
}

}  // namespace
}  // namespace qlx::console

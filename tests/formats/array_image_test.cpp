#include "formats/array_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace qlx::formats {
namespace {

std::vector<std::uint8_t> image(std::vector<std::uint8_t> payload, std::uint16_t claimed) {
  auto file = build_array_image(payload, 0x1234, 0x0010);
  file[kLengthOffset] = static_cast<std::uint8_t>(claimed & 0xFF);
  file[kLengthOffset + 1] = static_cast<std::uint8_t>(claimed >> 8);
  return file;
}

TEST(ArrayImage, HeaderBytes) {
  const std::uint8_t payload[] = {0xAA, 0xBB};
  auto file = build_array_image(payload, 0x1234, 0x5678);
  EXPECT_EQ(file, (std::vector<std::uint8_t>{0xFD, 0x34, 0x12, 0x78, 0x56, 0x02, 0x00, 0xAA, 0xBB}));
  auto h = read_array_image_header(file);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->segment, 0x1234);
  EXPECT_EQ(h->offset, 0x5678);
  EXPECT_EQ(h->length, 2);
}

TEST(ArrayImage, LoaderCases) {
  std::vector<std::uint8_t> dest(4, 9);
  // Exactly the header: success, destination unchanged.
  auto r = load_array_image_bytes(image({}, 0), dest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dest, (std::vector<std::uint8_t>{9, 9, 9, 9}));
  // A header claiming another length still loads every byte after offset 7.
  r = load_array_image_bytes(image({1, 2, 3}, 100), dest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dest, (std::vector<std::uint8_t>{1, 2, 3, 9}));
  // A shorter second file keeps the tail of the first.
  load_array_image_bytes(image({7}, 1), dest);
  EXPECT_EQ(dest, (std::vector<std::uint8_t>{7, 2, 3, 9}));
  // A longer payload is cut to the destination.
  r = load_array_image_bytes(image({1, 2, 3, 4, 5, 6}, 6), dest);
  EXPECT_EQ(r.loaded, 4u);
  EXPECT_EQ(r.payload, 6u);
  EXPECT_EQ(dest, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // Shorter than the header: failure.
  const std::uint8_t tiny[] = {0xFD, 0};
  EXPECT_NE(load_array_image_bytes(tiny, dest).status, 0);
}

// The loader fills a destination up to its last byte and never beyond, whatever the
// payload's size or the header's length word claim; the bytes after the destination
// (here a guard inside the same buffer) stay as they were.
TEST(ArrayImage, DestinationIsFilledToItsLastByteAndNoFurther) {
  struct Case {
    std::size_t payload;
    std::uint16_t claimed;
    std::size_t loaded;
  };
  constexpr std::size_t kCapacity = 880;
  const Case cases[] = {
      {kCapacity - 1, kCapacity - 1, kCapacity - 1}, {kCapacity, kCapacity, kCapacity},
      {kCapacity + 1, kCapacity + 1, kCapacity},     {kCapacity, 0, kCapacity},
      {kCapacity + 1, 0xFFFF, kCapacity},            {70000, static_cast<std::uint16_t>(70000 & 0xFFFF), kCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    std::vector<std::uint8_t> payload(c.payload);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(1 + i % 250);
    std::vector<std::uint8_t> buffer(kCapacity + 16, 0xEE);
    auto r = load_array_image_bytes(image(payload, c.claimed), std::span(buffer).first(kCapacity));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.loaded, c.loaded);
    EXPECT_EQ(r.payload, c.payload);
    EXPECT_EQ(buffer[c.loaded - 1], payload[c.loaded - 1]);
    if (c.loaded < kCapacity) {
      EXPECT_EQ(buffer[c.loaded], 0xEE);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + kCapacity, buffer.end()),
              std::vector<std::uint8_t>(16, 0xEE));
  }
}

TEST(ArrayImage, MissingFileSetsTheIoFlag) {
  std::vector<std::uint8_t> dest(4);
  std::int16_t flag = 0;
  auto r = load_array_image("/nonexistent/dir/X.ALS", dest, flag);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(flag, 103);
}

}  // namespace
}  // namespace qlx::formats

/*
 * Converts between the bytes of one array and its headed file image, in memory or on disk. The
 * functions taking a path add file access around the in-memory ones, so the layout is handled in
 * one place for each direction. Loading skips the header without checking it; a caller that cares
 * about the marker or length has to call read_array_image_header itself.
 */
#include "formats/array_image.h"

#include <algorithm>
#include <cstring>

#include "console/file_slots.h"
#include "formats/bytes.h"
#include "platform/files.h"

namespace qlx::formats {

LoadResult load_array_image_bytes(std::span<const std::uint8_t> file,
                                  std::span<std::uint8_t> destination) {
  LoadResult result;
  if (file.size() < kArrayImageHeaderSize) {
    result.status = -1;
    return result;
  }
  result.payload = file.size() - kArrayImageHeaderSize;
  // A 107-byte file and a 40-byte destination give payload 100 and loaded 40 with status still 0,
  // so a cut shows only by comparing the two counts.
  result.loaded = std::min(result.payload, destination.size());
  // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
  if (result.loaded > 0) {
    std::memcpy(destination.data(), file.data() + kArrayImageHeaderSize, result.loaded);
  }
  return result;
}

LoadResult load_array_image(std::string_view dos_path, std::span<std::uint8_t> destination,
                            std::int16_t& io_error) {
  io_error = 0;
  auto bytes = platform::read_binary_file(dos_path);
  if (!bytes) {
    io_error = console::kIoError;
    return LoadResult{-1, 0, 0};
  }
  LoadResult result = load_array_image_bytes(*bytes, destination);
  if (result.status != 0) io_error = console::kIoError;
  return result;
}

std::optional<ArrayImageHeader> read_array_image_header(std::span<const std::uint8_t> file) {
  if (file.size() < kArrayImageHeaderSize) return std::nullopt;
  ArrayImageHeader h;
  // The marker is returned as found, not compared with kArrayImageMarker.
  h.marker = file[kMarkerOffset];
  // The cast back to unsigned keeps words from 0x8000 up positive.
  h.segment = static_cast<std::uint16_t>(get_i16(file, kSegmentOffset));
  h.offset = static_cast<std::uint16_t>(get_i16(file, kOffsetOffset));
  h.length = static_cast<std::uint16_t>(get_i16(file, kLengthOffset));
  return h;
}

std::vector<std::uint8_t> build_array_image(std::span<const std::uint8_t> payload,
                                            std::uint16_t segment, std::uint16_t offset) {
  std::vector<std::uint8_t> out(kArrayImageHeaderSize + payload.size());
  out[kMarkerOffset] = kArrayImageMarker;
  put_i16(out, kSegmentOffset, static_cast<std::int16_t>(segment));
  put_i16(out, kOffsetOffset, static_cast<std::int16_t>(offset));
  // A payload of 70000 bytes stores length 4464, yet all its bytes follow.
  put_i16(out, kLengthOffset, static_cast<std::int16_t>(payload.size() & 0xFFFF));
  std::copy(payload.begin(), payload.end(), out.begin() + kArrayImageHeaderSize);
  return out;
}

bool write_array_image(std::string_view dos_path, std::span<const std::uint8_t> payload,
                       std::uint16_t segment, std::uint16_t offset) {
  return platform::write_binary_file(dos_path, build_array_image(payload, segment, offset));
}

}  // namespace qlx::formats

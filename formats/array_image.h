// The array image container of the suite's binary files: a 7-byte header (marker
// 0xFD, segment word, offset word, payload length word, little-endian) and the raw
// bytes of one array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qlx::formats {

inline constexpr std::uint8_t kArrayImageMarker = 0xFD;
inline constexpr std::size_t kArrayImageHeaderSize = 7;
inline constexpr std::size_t kMarkerOffset = 0;
inline constexpr std::size_t kSegmentOffset = 1;
inline constexpr std::size_t kOffsetOffset = 3;
inline constexpr std::size_t kLengthOffset = 5;

struct ArrayImageHeader {
  std::uint8_t marker = kArrayImageMarker;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
};

struct LoadResult {
  int status = 0;             // 0 when the whole payload was read, else not 0
  std::size_t loaded = 0;     // payload bytes copied into the destination
  std::size_t payload = 0;    // payload bytes the file holds after its header
};

// Loads every byte after offset 7 into the destination, whatever the header says. A
// payload longer than the destination is cut to it; a shorter one leaves the rest of
// the destination as it was. Clears io_error, sets it to console::kIoError on failure (missing,
// unreadable or shorter than the header).
LoadResult load_array_image(std::string_view dos_path, std::span<std::uint8_t> destination,
                            std::int16_t& io_error);

// The same rule on the bytes of a file already in memory.
LoadResult load_array_image_bytes(std::span<const std::uint8_t> file,
                                  std::span<std::uint8_t> destination);

// The header of an image in memory; empty when the bytes are shorter than the header.
std::optional<ArrayImageHeader> read_array_image_header(std::span<const std::uint8_t> file);

// The file bytes for a payload: header with the given segment and offset words and the
// payload length (cut to 16 bits), then the payload.
std::vector<std::uint8_t> build_array_image(std::span<const std::uint8_t> payload,
                                            std::uint16_t segment = 0, std::uint16_t offset = 0);

// Writes build_array_image(payload) to the file; false when it cannot be written.
bool write_array_image(std::string_view dos_path, std::span<const std::uint8_t> payload,
                       std::uint16_t segment = 0, std::uint16_t offset = 0);

}  // namespace qlx::formats

// Little-endian fields of the binary files: 16-bit signed words, single-precision
// floats and fixed-width texts. Reads outside the buffer give 0 / blanks, writes
// outside it are dropped, so a short or garbage file can never be read past its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace qlx::formats {

inline std::int16_t get_i16(std::span<const std::uint8_t> b, std::size_t off) {
  if (off + 2 > b.size()) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8)));
}

inline void put_i16(std::span<std::uint8_t> b, std::size_t off, std::int16_t v) {
  if (off + 2 > b.size()) return;
  auto u = static_cast<std::uint16_t>(v);
  b[off] = static_cast<std::uint8_t>(u & 0xFF);
  b[off + 1] = static_cast<std::uint8_t>(u >> 8);
}

inline float get_f32(std::span<const std::uint8_t> b, std::size_t off) {
  if (off + 4 > b.size()) return 0.0f;
  std::uint32_t u = static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
                    (static_cast<std::uint32_t>(b[off + 2]) << 16) |
                    (static_cast<std::uint32_t>(b[off + 3]) << 24);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

inline void put_f32(std::span<std::uint8_t> b, std::size_t off, float v) {
  if (off + 4 > b.size()) return;
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

// The width bytes at off as a text, cut at the first zero byte.
inline std::string get_text(std::span<const std::uint8_t> b, std::size_t off, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < width && off + i < b.size(); ++i) {
    char c = static_cast<char>(b[off + i]);
    if (c == '\0') break;
    out += c;
  }
  return out;
}

// The text of get_text as a view of the bytes themselves (nothing copied).
inline std::string_view text_view(std::span<const std::uint8_t> b, std::size_t off, std::size_t width) {
  if (off >= b.size()) return {};
  const std::size_t n = std::min(width, b.size() - off);
  const char* p = reinterpret_cast<const char*>(b.data() + off);
  const void* zero = std::memchr(p, 0, n);
  return std::string_view(p, zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : n);
}

// The text in a field of width bytes, padded with `pad` (blank or zero) and cut to the
// width.
inline void put_text(std::span<std::uint8_t> b, std::size_t off, std::size_t width,
                     std::string_view text, char pad = ' ') {
  for (std::size_t i = 0; i < width && off + i < b.size(); ++i) {
    b[off + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : pad);
  }
}

}  // namespace qlx::formats

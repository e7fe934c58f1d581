#include "platform/files.h"

#include <cstdio>

#include "platform/dos_path.h"

namespace qlx::platform {

std::optional<std::vector<std::uint8_t>> read_binary_file(std::string_view dos_path) {
  auto path = resolve_existing(dos_path);
  if (!path) return std::nullopt;
  std::FILE* f = std::fopen(path->c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  bool failed = false;
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < sizeof chunk) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

bool write_binary_file(std::string_view dos_path, std::span<const std::uint8_t> bytes) {
  auto path = resolve_for_create(dos_path);
  if (!path) return false;
  std::FILE* f = std::fopen(path->c_str(), "wb");
  if (f == nullptr) return false;
  // An empty file is written by creating it: fwrite must not see a null pointer.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

std::string normalize_text(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\x1a') break;
    if (c == '\r') {
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> read_text_file(std::string_view dos_path) {
  auto bytes = read_binary_file(dos_path);
  if (!bytes) return std::nullopt;
  return normalize_text(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

TextWriter::~TextWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextWriter::open(std::string_view dos_path) {
  if (file_ != nullptr) close();
  ok_ = true;
  auto path = resolve_for_create(dos_path);
  if (path) file_ = std::fopen(path->c_str(), "wb");
  if (file_ == nullptr) ok_ = false;
  return file_ != nullptr;
}

bool TextWriter::write_raw(std::string_view text) {
  if (file_ == nullptr) {
    ok_ = false;
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
  return ok_;
}

bool TextWriter::write_line(std::string_view text) {
  write_raw(text);
  return write_raw("\r\n");
}

bool TextWriter::close() {
  if (file_ == nullptr) return false;
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

}  // namespace qlx::platform

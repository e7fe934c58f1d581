#include "platform/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/dos_path.h"
#include "platform/file_failure.h"

namespace qlx::platform {

std::optional<std::vector<std::uint8_t>> read_binary_file(std::string_view dos_path) {
  auto path = resolve_existing(dos_path);
  if (!path) {
    // Some component is missing or is no directory: stat gives the reason.
    std::filesystem::path nearest = nearest_host_path(dos_path);
    struct stat st {};
    record_file_failure(dos_path, nearest, ::stat(nearest.c_str(), &st) != 0 ? errno : ENOENT);
    return std::nullopt;
  }
  std::FILE* f = std::fopen(path->c_str(), "rb");
  if (f == nullptr) {
    record_file_failure(dos_path, *path, errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  int error = 0;
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < sizeof chunk) {
      if (std::ferror(f) != 0) error = errno != 0 ? errno : EIO;
      break;
    }
  }
  std::fclose(f);
  if (error != 0) {
    record_file_failure(dos_path, *path, error);
    return std::nullopt;
  }
  clear_file_failure(dos_path);
  return bytes;
}

bool write_binary_file(std::string_view dos_path, std::span<const std::uint8_t> bytes) {
  return write_whole_file(dos_path,
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string normalize_text(std::string_view raw) {
  // A Ctrl-Z byte ends the text; every CR (with the LF after it) becomes one '\n'. The
  // runs between CRs are copied whole.
  raw = raw.substr(0, std::min(raw.find('\x1a'), raw.size()));
  std::string out;
  out.reserve(raw.size());
  while (!raw.empty()) {
    const std::size_t cr = raw.find('\r');
    if (cr == std::string_view::npos) {
      out += raw;
      break;
    }
    out += raw.substr(0, cr);
    out += '\n';
    raw.remove_prefix(cr + 1 < raw.size() && raw[cr + 1] == '\n' ? cr + 2 : cr + 1);
  }
  return out;
}

std::optional<std::string> read_text_file(std::string_view dos_path) {
  auto bytes = read_binary_file(dos_path);
  if (!bytes) return std::nullopt;
  return normalize_text(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool TextWriter::open(std::string_view dos_path) {
  ok_ = file_.open(dos_path);
  return ok_;
}

bool TextWriter::write_raw(std::string_view text) {
  if (!file_.write(text)) ok_ = false;
  return ok_;
}

bool TextWriter::write_line(std::string_view text) {
  write_raw(text);
  return write_raw("\r\n");
}

bool TextWriter::close() {
  if (!file_.is_open()) return false;
  if (!file_.commit()) ok_ = false;
  return ok_;
}

void TextWriter::discard() {
  file_.discard();
  ok_ = false;
}

}  // namespace qlx::platform

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/dos_path.h"
#include "platform/file_failure.h"

namespace qlx::platform {

namespace {

// Appends the rest of the open file to `bytes` and closes it; 0, or the errno of the
// read that failed.
template <typename Bytes>
int read_and_close(int fd, Bytes& bytes) {
  char chunk[65536];
  int error = 0;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno != 0 ? errno : EIO;
      break;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return error;
}

// The rest of the open file read straight into `bytes`, sized by the file's size as
// fstat gives it and grown while the file holds more; then closed. 0, or the errno of
// the call that failed.
int read_and_close(int fd, FileBytes& bytes) {
  struct stat st {};
  std::size_t capacity = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  // One byte more than the size given, so that the read that meets the end is the
  // second, not a further one after a full buffer.
  capacity += 1;
  bytes.data = std::make_unique_for_overwrite<char[]>(capacity + kFileBytesRoom);
  bytes.size = 0;
  int error = 0;
  for (;;) {
    if (bytes.size == capacity) {
      // The file grew since its size was taken.
      capacity *= 2;
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity + kFileBytesRoom);
      std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(bigger);
    }
    ssize_t n = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno != 0 ? errno : EIO;
      break;
    }
    if (n == 0) break;
    bytes.size += static_cast<std::size_t>(n);
  }
  bytes.room = capacity - bytes.size + kFileBytesRoom;
  ::close(fd);
  return error;
}

// The line-end rule applied where the text stands: a Ctrl-Z byte ends it, every CR
// (with the LF after it) becomes one '\n'. The text only shrinks; the runs between CRs
// are moved whole.
void normalize_in_place(std::string& text) {
  end_at_ctrl_z(text);
  char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* read = static_cast<const char*>(std::memchr(begin, '\r', text.size()));
  if (read == nullptr) return;
  char* write = const_cast<char*>(read);
  while (read != nullptr) {
    *write++ = '\n';
    ++read;  // the CR
    if (read < end && *read == '\n') ++read;
    const char* cr = static_cast<const char*>(std::memchr(read, '\r', static_cast<std::size_t>(end - read)));
    const char* run_end = cr != nullptr ? cr : end;
    const std::size_t run = static_cast<std::size_t>(run_end - read);
    if (run != 0) std::memmove(write, read, run);
    write += run;
    read = cr;
  }
  text.resize(static_cast<std::size_t>(write - begin));
}

// Reads the file of the DOS path into `bytes`; false, with the failure recorded, when it
// cannot be found, opened or read.
template <typename Bytes>
bool read_file_into(std::string_view dos_path, Bytes& bytes) {
  // A file whose names all exist as written is what the lookup below finds too (it
  // takes each name itself wherever that exists), so it is opened at once; only a name
  // not found so is looked up ignoring case.
  // Reads the opened file, or takes the open's failure, and records the outcome.
  const auto read_opened = [&](const std::filesystem::path& path, int fd, int open_error) {
    if (int error = fd >= 0 ? read_and_close(fd, bytes) : open_error; error != 0) {
      record_file_failure(dos_path, path, error);
      return false;
    }
    clear_file_failure(dos_path);
    return true;
  };
  const std::string written = host_path(dos_path);
  if (!written.empty()) {
    const int fd = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
    const int open_error = fd < 0 ? errno : 0;
    if (fd >= 0 || (open_error != ENOENT && open_error != ENOTDIR)) return read_opened(written, fd, open_error);
  }
  auto path = resolve_existing(dos_path);
  if (!path) {
    // Some component is missing or is no directory: stat gives the reason.
    std::filesystem::path nearest = nearest_host_path(dos_path);
    struct stat st {};
    record_file_failure(dos_path, nearest, ::stat(nearest.c_str(), &st) != 0 ? errno : ENOENT);
    return false;
  }
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  return read_opened(*path, fd, fd < 0 ? errno : 0);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_binary_file(std::string_view dos_path) {
  std::vector<std::uint8_t> bytes;
  if (!read_file_into(dos_path, bytes)) return std::nullopt;
  return bytes;
}

bool write_binary_file(std::string_view dos_path, std::span<const std::uint8_t> bytes) {
  return write_whole_file(dos_path,
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// The characters of the text before its first Ctrl-Z byte: all of them when it holds none.
std::size_t before_ctrl_z(const char* text, std::size_t size) {
  const void* z = size != 0 ? std::memchr(text, '\x1a', size) : nullptr;
  return z != nullptr ? static_cast<std::size_t>(static_cast<const char*>(z) - text) : size;
}

}  // namespace

void end_at_ctrl_z(std::string& text) { text.resize(before_ctrl_z(text.data(), text.size())); }

void end_at_ctrl_z(FileBytes& bytes) {
  const std::size_t kept = before_ctrl_z(bytes.data.get(), bytes.size);
  bytes.room += bytes.size - kept;
  bytes.size = kept;
}

std::string normalize_text(std::string_view raw) {
  std::string out(raw);
  normalize_in_place(out);
  return out;
}

std::optional<std::string> read_text_file(std::string_view dos_path) {
  // The bytes are read into the string that is returned and their line ends made
  // uniform where they stand.
  std::string text;
  if (!read_file_into(dos_path, text)) return std::nullopt;
  normalize_in_place(text);
  return text;
}

std::optional<FileBytes> read_raw_file(std::string_view dos_path) {
  FileBytes bytes;
  if (!read_file_into(dos_path, bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> read_raw_text_file(std::string_view dos_path) {
  std::string text;
  if (!read_file_into(dos_path, text)) return std::nullopt;
  return text;
}

bool TextWriter::open(std::string_view dos_path) {
  ok_ = file_.open(dos_path);
  return ok_;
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

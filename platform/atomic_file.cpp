#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <cerrno>
#include <vector>

#include "platform/dos_path.h"
#include "platform/fatal_signal.h"
#include "platform/file_failure.h"

namespace qlx::platform {

namespace fs = std::filesystem;

namespace {

// The temporary files that exist now, for the signal handler. A program has one or two
// output files open at a time; a file that finds no free place is still written safely,
// it is only not removed when a signal ends the program.
constexpr int kTemporarySlots = 16;
std::atomic<const char*> temporaries[kTemporarySlots];

// Runs from the fatal-signal handler: only unlink, which is async-signal-safe.
void remove_temporaries() {
  for (auto& t : temporaries) {
    if (const char* name = t.load()) ::unlink(name);
  }
}

int register_temporary(const char* name) {
  for (int i = 0; i < kTemporarySlots; ++i) {
    const char* expected = nullptr;
    if (temporaries[i].compare_exchange_strong(expected, name)) return i;
  }
  return -1;
}

// Creates the temporary file: the template's trailing XXXXXX become six letters or
// digits that name no file yet. Created with `mode`, which open(2) reduces by the umask.
int create_temporary(std::string& name, mode_t mode) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // A generator seeded once per process; the names only have to differ, and a name
  // taken meanwhile is tried again with other letters.
  static std::uint64_t state = [] {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
  }();
  const std::size_t letters = name.size() - 6;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t bits = state;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    bits ^= bits >> 31;
    for (std::size_t i = 0; i < 6; ++i, bits /= 62) name[letters + i] = kLetters[bits % 62];
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The process's file mode creation mask, asked once: umask(2) reads it only by setting
// it, so it is set back at once. The programs never change it.
mode_t creation_mask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::fail(int error) {
  if (ok_) record_file_failure(dos_path_, target_, error);
  ok_ = false;
  return false;
}

void AtomicFile::release_temporary() {
  if (slot_ >= 0) temporaries[slot_].store(nullptr);
  slot_ = -1;
}

bool AtomicFile::open(std::string_view dos_path) {
  discard();
  dos_path_ = std::string(dos_path);
  ok_ = true;
  pending_.clear();
  if (dos_path == kStandardOutputName) {
    target_ = "/dev/stdout";
    mode_ = Mode::kStandardOutput;
    return true;
  }
  fs::file_status seen;
  auto resolved = resolve_for_create(dos_path, &seen);
  if (!resolved) {
    target_ = nearest_host_path(dos_path);
    fs::path dir = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    // No name, or a directory that is missing or is no directory: stat says which.
    struct stat st {};
    int error = ENOENT;
    if (dos_path.empty() || is_separator(dos_path.back())) {
      error = EISDIR;
    } else if (::stat(dir.c_str(), &st) != 0) {
      error = errno;
    } else if (!S_ISDIR(st.st_mode)) {
      error = ENOTDIR;
    }
    fail(error);
    return false;
  }
  target_ = *resolved;
  // What the name's lookup saw a moment ago needs no second look: a name the disk did
  // not hold is no link, device or file whose permissions are kept, and a regular file
  // (no link) gives its permissions. A link, or anything else, is looked at again.
  struct stat st {};
  bool exists = false;
  if (seen.type() == fs::file_type::regular) {
    exists = true;
    st.st_mode = S_IFREG | static_cast<mode_t>(seen.permissions());
  } else if (seen.type() != fs::file_type::not_found) {
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {
      fs::path followed = fs::weakly_canonical(target_, ec);
      if (!ec) target_ = followed;
    }
    exists = ::stat(target_.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    mode_ = Mode::kDirect;
    return true;
  }

  add_fatal_signal_hook(remove_temporaries);
  fs::path dir = target_.parent_path();
  std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
  // The handler may see the name before its letters are filled in: a name that nobody
  // created is harmless to unlink.
  temporary_ = pattern;
  slot_ = register_temporary(temporary_.c_str());
  // A new file gets the permissions open(2) gives (0666 less the umask); a replaced
  // file's permissions are kept: given at creation when open(2) keeps them whole (no
  // set-id or sticky bit, none taken by the umask), else set by fchmod.
  const mode_t kept = st.st_mode & 07777;
  const bool kept_at_creation = exists && (kept & 07000) == 0 && (kept & creation_mask()) == 0;
  fd_ = create_temporary(temporary_, !exists ? 0666 : kept_at_creation ? kept : 0600);
  if (fd_ < 0) {
    int error = errno;
    release_temporary();
    return fail(error);
  }
  if (exists && !kept_at_creation && ::fchmod(fd_, kept) != 0) {
    int error = errno;
    discard();
    return fail(error);
  }
  mode_ = Mode::kTemporary;
  return true;
}

bool AtomicFile::flush_pending() {
  if (!ok_) return false;
  if (!write_all(fd_, pending_)) return fail(errno);
  pending_.clear();
  return true;
}

bool AtomicFile::write_piece(std::string_view bytes) {
  if (mode_ == Mode::kClosed) return fail(EBADF);
  if (!ok_) return false;
  // A large piece with nothing pending goes out as it is, without a copy.
  if (mode_ != Mode::kStandardOutput && pending_.empty() && bytes.size() >= kDirectWriteSize) {
    return write_all(fd_, bytes) || fail(errno);
  }
  pending_.append(bytes);
  if (mode_ != Mode::kStandardOutput && pending_.size() >= kPendingLimit) return flush_pending();
  return true;
}

bool AtomicFile::commit() {
  if (mode_ == Mode::kClosed) return false;
  if (mode_ == Mode::kStandardOutput) {
    bool written = ok_ && (write_all(STDOUT_FILENO, pending_) || fail(errno));
    pending_.clear();
    mode_ = Mode::kClosed;
    if (written) clear_file_failure(dos_path_);
    return written;
  }
  bool written = flush_pending();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && written) written = fail(errno);
  if (mode_ == Mode::kTemporary) {
    if (written && ::rename(temporary_.c_str(), target_.c_str()) != 0) written = fail(errno);
    if (!written) ::unlink(temporary_.c_str());
    release_temporary();
  }
  mode_ = Mode::kClosed;
  if (written) clear_file_failure(dos_path_);
  return written;
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (mode_ == Mode::kTemporary) ::unlink(temporary_.c_str());
  release_temporary();
  pending_.clear();
  mode_ = Mode::kClosed;
}

bool write_whole_file(std::string_view dos_path, std::string_view bytes) {
  AtomicFile file;
  return file.open(dos_path) && file.write(bytes) && file.commit();
}

}  // namespace qlx::platform

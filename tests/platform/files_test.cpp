// The two writers every output of the suite goes through: a file that cannot be created,
// or whose bytes do not all reach the disk, must come back as a failure, whether the
// fault shows at the open, at a write or only when the buffered rest is flushed at the
// close.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_failure.h"
#include "tests/support/temp_dir.h"

namespace qlx::platform {
namespace {

namespace fs = std::filesystem;

// Both writers on `path`, each with a small and a large content: the small text (160
// bytes) stays in the output buffer until the close, so only the close can see the
// fault; the large one (32000 bytes) fails at a write.
struct Outcome {
  bool binary_small, binary_large, text_small_close, text_large_close;
};

Outcome write_both(const std::string& path) {
  const std::vector<std::uint8_t> small(100, 'x'), large(100000, 'x');
  Outcome o{};
  o.binary_small = write_binary_file(path, small);
  o.binary_large = write_binary_file(path, large);
  TextWriter a;
  a.open(path);
  for (int i = 0; i < 10; ++i) a.write_line("R1  1  0  4.7K");
  o.text_small_close = a.close();
  TextWriter b;
  b.open(path);
  for (int i = 0; i < 2000; ++i) b.write_line("R1  1  0  4.7K");
  o.text_large_close = b.close() && b.ok();
  return o;
}

TEST(FileWriters, EveryFaultOnOutputIsAFailure) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& dir)> prepare;
    const char* path;  // relative to the fresh directory
  };
  const std::vector<Row> rows = {
      {"symlink to /dev/full", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "OUT.TR"); },
       "OUT.TR"},
      {"directory in the file's place", [](const fs::path& d) { fs::create_directory(d / "OUT.TR"); },
       "OUT.TR"},
      {"directory is a regular file",
       [](const fs::path& d) { write_binary_file((d / "PLAIN").string(), std::vector<std::uint8_t>{'x'}); },
       "PLAIN/OUT.TR"},
      {"directory missing", [](const fs::path&) {}, "NONE/OUT.TR"},
  };
  for (const Row& row : rows) {
    if (std::string(row.what).find("/dev/full") != std::string::npos && !fs::exists("/dev/full")) continue;
    qlx::testing::TempDir temp;
    const fs::path& dir = temp.path();
    row.prepare(dir);
    Outcome o = write_both((dir / row.path).string());
    EXPECT_FALSE(o.binary_small) << row.what;
    EXPECT_FALSE(o.binary_large) << row.what;
    EXPECT_FALSE(o.text_small_close) << row.what;
    EXPECT_FALSE(o.text_large_close) << row.what;
  }
}

// A file size limit stops the writing part way, as a full disk does: in a child process
// (the limit must not touch the test's own files), with SIGXFSZ ignored so that the
// write fails instead of ending the process. The child's exit code carries the four
// outcomes as bits. The earlier file stays as it was and no temporary file is left; a
// clean file of the same sizes must be written whole.
TEST(FileWriters, WriteCutShortByAFileSizeLimitIsAFailure) {
  qlx::testing::TempDir dir;
  const std::string path = (dir / "OUT.TR").string();
  const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', '\r', '\n'};
  ASSERT_TRUE(write_binary_file(path, earlier));
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{50, 50};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    Outcome o = write_both(path);
    ::_exit((o.binary_small ? 1 : 0) | (o.binary_large ? 2 : 0) | (o.text_small_close ? 4 : 0) |
            (o.text_large_close ? 8 : 0));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits of the writes that claimed success";
  EXPECT_EQ(read_binary_file(path), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "a temporary file is left";

  Outcome clean = write_both(path);
  EXPECT_TRUE(clean.binary_small && clean.binary_large && clean.text_small_close && clean.text_large_close);
  EXPECT_EQ(fs::file_size(path), 2000u * 16u);
}

// A file is replaced as a whole: a link to a regular file replaces the file it points
// to and stays a link; the replaced file keeps its permissions, and a new file gets
// those of the umask.
TEST(FileWriters, ReplacementKeepsLinksAndPermissions) {
  qlx::testing::TempDir temp;
  const fs::path& dir = temp.path();
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  ASSERT_TRUE(write_binary_file((dir / "TARGET").string(), std::vector<std::uint8_t>{'o', 'l', 'd'}));
  fs::create_symlink("TARGET", dir / "LINK");
  fs::permissions(dir / "TARGET", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(write_binary_file((dir / "LINK").string(), bytes));
  EXPECT_TRUE(fs::is_symlink(dir / "LINK"));
  EXPECT_EQ(read_binary_file((dir / "TARGET").string()), bytes);
  EXPECT_EQ(fs::status(dir / "TARGET").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Kept also where the umask would take bits (0666 under 022) and for a read-only file.
  mode_t mask = ::umask(022);
  for (fs::perms kept : {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
                         fs::perms::owner_read | fs::perms::group_read}) {
    ASSERT_TRUE(write_binary_file((dir / "KEPT").string(), std::vector<std::uint8_t>{'o', 'l', 'd'}));
    fs::permissions(dir / "KEPT", kept);
    ASSERT_TRUE(write_binary_file((dir / "KEPT").string(), bytes));
    EXPECT_EQ(read_binary_file((dir / "KEPT").string()), bytes);
    EXPECT_EQ(fs::status(dir / "KEPT").permissions(), kept);
    fs::permissions(dir / "KEPT", fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::remove(dir / "KEPT");

  ASSERT_TRUE(write_binary_file((dir / "NEW").string(), bytes));
  ::umask(mask);
  EXPECT_EQ(fs::status(dir / "NEW").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

// A file read into bytes of its own gives its bytes as they are (line ends and Ctrl-Z
// too) whatever its size, also one whose size the system gives as 0 while it holds
// more (it is read while the reads give bytes); a file that is missing fails as the
// other readers fail, its failure recorded.
TEST(FileReaders, RawFileGivesTheBytesAsTheFileHoldsThem) {
  const testing::TempDir dir;
  std::string large;
  for (int i = 0; large.size() < 200000; ++i) large += std::to_string(i) + (i % 7 == 0 ? "\r\n" : ",");
  const std::string cases[] = {"", "x", "A,B\r\nC\x1a\nrest", large};
  for (const std::string& bytes : cases) {
    const std::string path = (dir.path() / "RAW.CIR").string();
    testing::write_file(path, bytes);
    const std::optional<FileBytes> read = read_raw_file(path);
    ASSERT_TRUE(read.has_value()) << bytes.size();
    EXPECT_EQ(read->view(), bytes);
  }
  const std::optional<FileBytes> unsized = read_raw_file("/proc/self/cmdline");
  ASSERT_TRUE(unsized.has_value());
  EXPECT_EQ(std::string(unsized->view()), *read_raw_text_file("/proc/self/cmdline"));
  EXPECT_GT(unsized->size, 1u);

  const std::string missing = (dir.path() / "NONE.CIR").string();
  EXPECT_FALSE(read_raw_file(missing).has_value());
  const std::optional<FileFailure> failure = file_failure(missing);
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(read_raw_text_file(missing).has_value());
  EXPECT_EQ(file_failure(missing)->error, failure->error);
}

}  // namespace
}  // namespace qlx::platform

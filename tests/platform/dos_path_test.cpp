#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dir_search.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace qlx::platform {
namespace {

namespace fs = std::filesystem;

class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Work" / "Sub");
    touch(root_ / "Work" / "Amp.cir", "x");
    touch(root_ / "Work" / "AMP.CIR", "y");
    touch(root_ / "Work" / "Sub" / "lib.als", "z");
    touch(root_ / "Work" / ".hidden.net", "h");
    touch(root_ / "Work" / "b.net", "b");
    touch(root_ / "Work" / "a.NET", "a");
    fs::create_directories(root_ / "Work" / "dir.net");
    setenv("QLX_DRIVE_Q", root_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QLX_DRIVE_Q");
  }
  static void touch(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  qlx::testing::TempDir tree_;
  const fs::path root_ = tree_.path();
};

TEST_F(TempTree, ResolvesDriveAndMixedCase) {
  auto p = resolve_existing("Q:\\WORK\\SUB\\LIB.ALS");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, root_ / "Work" / "Sub" / "lib.als");
  // An exact name wins; otherwise the first equal-ignoring-case name in byte order.
  EXPECT_EQ(*resolve_existing("Q:/work/AMP.CIR"), root_ / "Work" / "AMP.CIR");
  EXPECT_EQ(*resolve_existing("Q:/work/amp.cir"), root_ / "Work" / "AMP.CIR");
  EXPECT_EQ(*resolve_existing("Q:/work/Amp.cir"), root_ / "Work" / "Amp.cir");
  EXPECT_FALSE(resolve_existing("Q:\\WORK\\NONE.CIR"));
  EXPECT_FALSE(resolve_existing("Q:\\NOPE\\AMP.CIR"));
}

// A read opens the file the lookup finds: the name as written when every component
// exists so, else the first name equal ignoring case in byte order.
TEST_F(TempTree, ReadsOpenWhatTheLookupFinds) {
  auto text = [](std::string_view dos_path) {
    auto bytes = read_binary_file(dos_path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
  };
  EXPECT_EQ(text("Q:/Work/Amp.cir"), "x");
  EXPECT_EQ(text("Q:/Work/AMP.CIR"), "y");
  EXPECT_EQ(text("Q:/work/amp.cir"), "y");
  EXPECT_EQ(text("Q:\\WORK\\SUB\\LIB.ALS"), "z");
  EXPECT_EQ(text("Q:/Work/none.cir"), "(none)");
  EXPECT_EQ(text("Q:/Work/Amp.cir/x"), "(none)");
  EXPECT_EQ(text("Q:/Work/dir.net"), "(none)");  // a directory is no file to read
  ASSERT_TRUE(file_failure("Q:/Work/dir.net"));
  EXPECT_EQ(file_failure("Q:/Work/dir.net")->error, EISDIR);
}

TEST_F(TempTree, CreateReplacesCaseEqualFileOrUsesBuiltName) {
  EXPECT_EQ(*resolve_for_create("Q:\\WORK\\SUB\\LIB.ALS"), root_ / "Work" / "Sub" / "lib.als");
  EXPECT_EQ(*resolve_for_create("Q:\\WORK\\AMP.TDA"), root_ / "Work" / "AMP.TDA");
  EXPECT_FALSE(resolve_for_create("Q:\\MISSING\\AMP.TDA"));
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(write_binary_file("Q:\\WORK\\NEW.BIN", bytes));
  auto back = read_binary_file("q:/work/new.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), 3u);
}

// Each directory is listed once per run; what changes on the disk afterwards is still
// seen.
TEST_F(TempTree, ListingReadOnceStillSeesRemovedAndCreatedFiles) {
  const fs::path work = root_ / "Work";
  EXPECT_EQ(*resolve_existing("Q:/WORK/amp.cir"), work / "AMP.CIR");
  fs::remove(work / "AMP.CIR");
  EXPECT_EQ(*resolve_existing("Q:/WORK/amp.cir"), work / "Amp.cir");
  fs::remove(work / "Amp.cir");
  EXPECT_FALSE(resolve_existing("Q:/WORK/amp.cir"));
  touch(work / "AMP.CIR", "again");
  EXPECT_EQ(*resolve_existing("Q:/WORK/amp.cir"), work / "AMP.CIR");

  // Created by another process after the listing: found, as the directory changed.
  touch(work / "late.txt", "l");
  EXPECT_EQ(*resolve_existing("Q:/WORK/late.txt"), work / "late.txt");
  EXPECT_EQ(*resolve_existing("Q:/WORK/LATE.TXT"), work / "late.txt");
  fs::create_directory(work / "later");
  EXPECT_EQ(*resolve_existing("Q:/WORK/LATER"), work / "later");

  // Created by the run: found under any case at once.
  const std::uint8_t bytes[] = {7};
  ASSERT_TRUE(write_binary_file("Q:/WORK/Made.BIN", bytes));
  EXPECT_EQ(*resolve_existing("Q:/WORK/MADE.BIN"), work / "Made.BIN");
  EXPECT_EQ(*resolve_for_create("q:/work/made.bin"), work / "Made.BIN");
}

TEST_F(TempTree, DirectorySearchListsRegularFilesUpperCaseSorted) {
  auto names = search_directory("Q:\\WORK", "*.net");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::vector<std::string>{"A.NET", "B.NET"}));
  auto one = search_directory("Q:\\WORK", "?.NET");
  EXPECT_EQ(one->size(), 2u);
  EXPECT_FALSE(search_directory("Q:\\NOWHERE", "*"));
}

TEST_F(TempTree, TextFilesReadEveryLineEndAndStopAtCtrlZ) {
  touch(root_ / "t.txt", std::string("a\r\nb\nc\rd\x1a" "ignored"));
  EXPECT_EQ(*read_text_file("Q:\\T.TXT"), "a\nb\nc\nd");
  TextWriter w;
  ASSERT_TRUE(w.open("Q:\\OUT.TXT"));
  w.write_line("one");
  w.write_line("");
  ASSERT_TRUE(w.close());
  auto raw = read_binary_file("Q:\\OUT.TXT");
  EXPECT_EQ(std::string(raw->begin(), raw->end()), "one\r\n\r\n");
}

TEST(NormalizeText, LineEndsAndCtrlZ) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"\r", "\n"},
      {"a\r\r\nb", "a\n\nb"},
      {"a\n\rb", "a\n\nb"},
      {"a\r\n", "a\n"},
      {"a\r\n\r\n\n", "a\n\n\n"},
      {std::string("a\0b\r\0", 5), std::string("a\0b\n\0", 5)},
      {"\x1a\r\nx", ""},
      {"a\r\x1a\nb", "a\n"},
      {"a\r", "a\n"},
  };
  for (const auto& [raw, text] : cases) EXPECT_EQ(normalize_text(raw), text) << raw;
}

// The text is moved a word at a time; texts of every length up to a few words, of
// bytes drawn mostly from CR, LF and Ctrl-Z, must come out as the rule taken byte by
// byte makes them.
TEST(NormalizeText, WordsAgainstByteRule) {
  const auto by_bytes = [](std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i) {
      if (raw[i] != '\r') {
        out += raw[i];
        continue;
      }
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    return out;
  };
  const char bytes[] = {'\r', '\n', '\x1a', 'a', ',', '\0', '\r', '\n'};
  std::uint32_t state = 12345;
  for (int n = 0; n < 20000; ++n) {
    std::string raw;
    const int length = n % 40;
    for (int k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      const std::uint32_t pick = (state >> 16) % 32;
      // A Ctrl-Z ends the text: it is drawn seldom so that most texts run whole.
      raw += pick < 8 ? (bytes[pick] == '\x1a' && (state >> 28) != 0 ? 'z' : bytes[pick]) : 'b';
    }
    ASSERT_EQ(normalize_text(raw), by_bytes(raw)) << n;
  }
}

TEST(DosPath, PureTextRules) {
  unsetenv("QLX_DRIVE_Z");
  EXPECT_EQ(host_path("Z:\\A\\B"), "/A/B");
  EXPECT_EQ(host_path("work\\amp.cir"), "work/amp.cir");
  EXPECT_EQ(with_separator("D:\\NEW"), "D:\\NEW\\");
  EXPECT_EQ(with_separator("out"), "out/");
  EXPECT_EQ(with_separator("D:"), "D:\\");
  EXPECT_EQ(with_separator(""), "");
  EXPECT_EQ(cut_extension("../work/amp.cir"), "../work/amp");
  EXPECT_EQ(cut_extension("./out"), "./out");
  EXPECT_EQ(cut_extension("C:\\WORK\\AMP.NET"), "C:\\WORK\\AMP");
  EXPECT_EQ(cut_extension(".hidden"), ".hidden");
  struct Row {
    const char* name;
    bool plain;
  };
  const Row rows[] = {{"STD", true}, {"A.CIR", true}, {"", false}, {"..", false},
                      {"a/b", false}, {"a\\b", false}, {"C:X", false}};
  for (const auto& r : rows) EXPECT_EQ(is_plain_name(r.name), r.plain) << r.name;
  EXPECT_TRUE(wildcard_match("*", ""));
  EXPECT_TRUE(wildcard_match("A*B?", "axxbc"));
  EXPECT_FALSE(wildcard_match("A*B?", "axxb"));
}

// Names are equal ignoring case exactly when their upper() forms are equal: only a..z
// fold, every other byte (code page 437 letters included) stands for itself.
TEST(DosPath, EqualIgnoringCaseIsEqualUpperForms) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string x{'N', static_cast<char>(a)};
      const std::string y{'n', static_cast<char>(b)};
      ASSERT_EQ(equal_ignoring_case(x, y), upper(x) == upper(y)) << a << " " << b;
    }
  }
  EXPECT_FALSE(equal_ignoring_case("ab", "abc"));
  EXPECT_TRUE(equal_ignoring_case("", ""));
}

}  // namespace
}  // namespace qlx::platform

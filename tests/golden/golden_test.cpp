// Golden decks: each case folder holds an installation as text sources, a command line
// and the expected deck; the run's deck must equal it byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exporter/run_context.h"
#include "exporter/run_flow.h"
#include "platform/dos_path.h"
#include "tools/text_forms.h"

namespace fs = std::filesystem;

namespace qlx::exporter {
namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(QLX_GOLDEN_DIR)) {
    if (entry.is_directory() && fs::exists(entry.path() / "args")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Lines split at '\n', each keeping its '\r' so that a missing CR shows.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

std::string visible(std::string line) {
  std::string out;
  for (char c : line) out += c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}

// Empty when equal; otherwise the first differing line of both.
std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  auto e = split_lines(expected), a = split_lines(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    std::string el = i < e.size() ? e[i] : "<end of file>";
    std::string al = i < a.size() ? a[i] : "<end of file>";
    if (el != al || i + 1 == std::max(e.size(), a.size())) {
      return "line " + std::to_string(i + 1) + "\n  expected: " + visible(el) + "\n  actual:   " + visible(al);
    }
  }
  return "the files differ in their last line end";
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qlx_golden_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path = ::mkdtemp(buffer.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Builds or copies one installation file; false with a message when a text form fails.
bool install_file(const fs::path& source, const fs::path& target_dir, const fs::path& relative,
                  std::string& error) {
  std::string bytes = read_file(source);
  std::string name = relative.string();
  bool text_form = name.size() > 4 && name.substr(name.size() - 4) == ".txt" && bytes.rfind("qlxtool ", 0) == 0;
  if (!text_form) return write_file(target_dir / relative, bytes);
  tools::TextFormResult built = tools::build_text_form(bytes);
  if (!built.ok) {
    error = source.string() + ": " + built.error;
    return false;
  }
  return write_file(target_dir / name.substr(0, name.size() - 4), std::string(built.bytes.begin(), built.bytes.end()));
}

class GoldenDeck : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenDeck, MatchesExpected) {
  const fs::path case_dir = fs::path(QLX_GOLDEN_DIR) / GetParam();
  TempDir temp;
  const fs::path install = temp.path / "install";
  fs::create_directories(install);

  std::string error;
  if (fs::exists(case_dir / "install")) {
    for (const auto& entry : fs::recursive_directory_iterator(case_dir / "install")) {
      if (!entry.is_regular_file()) continue;
      ASSERT_TRUE(install_file(entry.path(), install, fs::relative(entry.path(), case_dir / "install"), error)) << error;
    }
  }
  const fs::path example = QLX_EXAMPLE_INSTALL_SOURCE;
  if (!fs::exists(install / "QLX.DAT")) {
    ASSERT_TRUE(install_file(example / "QLX.DAT", install, "QLX.DAT", error)) << error;
  }
  if (!fs::exists(install / "COMPEDIT.QLX")) {
    ASSERT_TRUE(install_file(example / "COMPEDIT.txt", install, "COMPEDIT.QLX.txt", error)) << error;
  }

  std::vector<std::string> args;
  {
    std::istringstream in(read_file(case_dir / "args"));
    std::string word;
    while (in >> word) args.push_back(word);
  }

  RunContext ctx;
  std::string messages;
  ctx.console.out = [&](std::string_view text) { messages += "out: " + std::string(text) + "\n"; };
  ctx.console.err = [&](std::string_view text) { messages += "err: " + std::string(text) + "\n"; };
  ctx.console.wait_key = [] {};

  const fs::path previous = fs::current_path();
  fs::current_path(install);
  RunEnd end = run_veldrix(ctx, args);
  fs::current_path(previous);
  messages += "exit: " + std::to_string(exit_status(end)) + "\n";

  bool compared = false;
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("expected.", 0) != 0) continue;
    std::string ext = name.substr(std::string("expected.").size());
    std::string expected = read_file(entry.path());
    compared = true;
    if (ext == "messages") {
      std::string diff = first_difference(expected, messages);
      EXPECT_TRUE(diff.empty()) << "screen lines differ at " << diff;
      continue;
    }
    fs::current_path(install);
    auto deck = platform::resolve_existing(ctx.circuit_path + ctx.circuit_name + "." + ext);
    fs::current_path(previous);
    ASSERT_TRUE(deck.has_value()) << "no deck " << ctx.circuit_name << "." << ext << " was written\n" << messages;
    std::string actual = read_file(deck->is_absolute() ? *deck : install / *deck);
    std::string diff = first_difference(expected, actual);
    EXPECT_TRUE(diff.empty()) << "deck " << name << " differs at " << diff;
  }
  EXPECT_TRUE(compared) << "the case has no expected file";
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenDeck, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace qlx::exporter

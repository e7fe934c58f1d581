// Golden circuit files: each folder of tests/golden/nuvotrex holds an old circuit, its
// library sources as text forms and the expected circuit file, written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "converter/run_flow.h"
#include "formats/definitions.h"
#include "temp_dir.h"
#include "tools/text_forms.h"

namespace qlx::converter {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "line N differs: got ... expected ..." for the first differing line, empty when equal.
std::string first_difference(const std::string& got, const std::string& expected) {
  if (got == expected) return {};
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
    if (got[i] != expected[i]) break;
    if (got[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  auto line_at = [start](const std::string& s) {
    if (start >= s.size()) return std::string("<end of file>");
    std::size_t end = s.find('\n', start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  return "line " + std::to_string(line) + " differs:\n  got      [" + line_at(got) +
         "]\n  expected [" + line_at(expected) + "]";
}

// Builds a text form into a file of the temp dir.
void build_into(const fs::path& source, const fs::path& target) {
  tools::TextFormResult r = tools::build_text_form(read_file(source));
  ASSERT_TRUE(r.ok) << source << ": " << r.error;
  std::ofstream(target, std::ios::binary)
      .write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
}

class NuvotrexGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(NuvotrexGolden, ConvertsByteForByte) {
  const fs::path case_dir = fs::path(QLX_SOURCE_DIR) / "tests/golden/nuvotrex" / GetParam();
  testing::TempDir dir;
  build_into(fs::path(QLX_SOURCE_DIR) / "examples/install/COMPEDIT.txt", dir.path() / "COMPEDIT.QLX");
  std::vector<std::string> circuits;
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".txt") {
      build_into(entry.path(), dir.path() / entry.path().stem());
    } else if (entry.path().extension() == ".NET") {
      fs::copy_file(entry.path(), dir.path() / name);  // the expected .CIR stays in the case folder
      circuits.push_back(entry.path().stem().string());
    }
  }
  ASSERT_FALSE(circuits.empty());

  std::ostringstream out, err;
  RunContext run;
  run.console = {&out, &err};
  std::int16_t io_error = 0;
  formats::DefinitionsLoad defs = formats::load_definitions(dir.prefix(), io_error);
  ASSERT_EQ(defs.status, formats::DefinitionsStatus::kOk) << defs.error;
  run.kinds = defs.definitions;
  ASSERT_TRUE(find_special_kinds(run));
  run.source_dir = dir.prefix();
  run.destination_dir = dir.prefix();  // alias index files lie beside the output

  for (const std::string& base : circuits) {
    SCOPED_TRACE(base);
    EXPECT_EQ(convert_circuit(run, base), CircuitOutcome::kWritten) << err.str();
    std::string got = read_file(dir.path() / (base + ".CIR"));
    std::string expected = read_file(case_dir / (base + ".CIR"));
    EXPECT_EQ(first_difference(got, expected), "");
  }
  std::string expected_err = fs::exists(case_dir / "stderr") ? read_file(case_dir / "stderr") : "";
  // "$DIR/" stands for the directory the case runs in, which messages name.
  for (std::size_t at = expected_err.find("$DIR/"); at != std::string::npos;
       at = expected_err.find("$DIR/", at)) {
    expected_err.replace(at, 5, dir.prefix());
    at += dir.prefix().size();
  }
  EXPECT_EQ(err.str(), expected_err);
}

std::vector<std::string> golden_cases() {
  std::vector<std::string> cases;
  for (const auto& e : fs::directory_iterator(fs::path(QLX_SOURCE_DIR) / "tests/golden/nuvotrex")) {
    if (e.is_directory()) cases.push_back(e.path().filename().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, NuvotrexGolden, ::testing::ValuesIn(golden_cases()));

}  // namespace
}  // namespace qlx::converter

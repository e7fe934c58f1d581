// The circuit file reader and the whole deck writer: each input is written as the
// circuit file DATA/FUZZ.CIR of a copy of the example installation (which also holds
// the example circuits for placements and the STD library) and exported by a batch run.
// The first byte chooses the analysis letters and the dialect; the rest is the file. A
// line "%%FZSUB%%" in it ends the main circuit: the text after it is written as
// DATA/FZSUB.CIR, so that the main circuit can place a fuzzed subcircuit too.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/run_context.h"
#include "exporter/run_flow.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::array<std::string_view, 7> kLetters = {"T", "AD", "A", "TA", "D", "TD", "TDA"};
constexpr std::string_view kSubcircuitMark = "%%FZSUB%%\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& install = qlx::fuzz::Installation::example();
  const std::uint8_t choice = data[0];
  const std::string text = qlx::fuzz::as_text({data + 1, size - 1});
  const std::size_t mark = text.find(kSubcircuitMark);
  const std::filesystem::path dir = install.root() / "DATA";
  qlx::fuzz::write_whole_file(dir / "FUZZ.CIR", text.substr(0, mark));
  if (mark != std::string::npos) {
    qlx::fuzz::write_whole_file(dir / "FZSUB.CIR", text.substr(mark + kSubcircuitMark.size()));
  } else {
    std::error_code ec;
    std::filesystem::remove(dir / "FZSUB.CIR", ec);
  }

  qlx::exporter::RunContext ctx;
  ctx.console.out = [](std::string_view) {};
  ctx.console.err = [](std::string_view) {};
  ctx.console.wait_key = [] {};
  std::vector<std::string> args = {"FUZZ", std::string(kLetters[choice % kLetters.size()]),
                                   choice / kLetters.size() % 2 == 0 ? "1" : "2"};
  qlx::fuzz::InDirectory here(install.root());
  qlx::exporter::RunEnd end = qlx::exporter::run_veldrix(ctx, args);
  QLX_FUZZ_CHECK(end != qlx::exporter::RunEnd::kQuit);
  // A failed run names the file it could not use.
  if (end == qlx::exporter::RunEnd::kIoError) QLX_FUZZ_CHECK(!ctx.report_file_name.empty());
  return 0;
}

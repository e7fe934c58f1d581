// The component definitions file as both programs use it on a whole run: each input
// (after its choice byte) replaces COMPEDIT.QLX of the copy of the example installation;
// an example circuit is exported with it and an example old circuit converted with it
// (into OUT/, so that the installation's circuits stay as they are). The choice byte
// picks the circuit, the old circuit and the dialect. COMPEDIT.QLX is restored after
// each input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/run_flow.h"
#include "exporter/run_context.h"
#include "exporter/run_flow.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

struct Originals {
  std::string definitions;
  std::vector<std::string> old_circuits;

  Originals() {
    const fs::path root = qlx::fuzz::Installation::example().root();
    definitions = qlx::fuzz::read_whole_file(root / "COMPEDIT.QLX");
    for (const auto& entry : fs::directory_iterator(root / "OLD")) {
      if (entry.path().extension() == ".NET" && entry.path().stem() != "FUZZ") {
        old_circuits.push_back(entry.path().stem().string());
      }
    }
    std::sort(old_circuits.begin(), old_circuits.end());
    fs::create_directories(root / "OUT");
    fs::copy_file(root / "DATA" / "STD.ALS", root / "OUT" / "STD.ALS", fs::copy_options::overwrite_existing);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& install = qlx::fuzz::Installation::example();
  static const Originals originals;
  const std::uint8_t choice = data[0];
  const std::string& circuit = install.circuits()[choice % install.circuits().size()];
  const std::string& old_circuit = originals.old_circuits[choice / 16 % originals.old_circuits.size()];
  const char* dialect = choice / 8 % 2 == 0 ? "1" : "2";
  qlx::fuzz::write_whole_file(install.root() / "COMPEDIT.QLX", qlx::fuzz::as_text({data + 1, size - 1}));
  {
    qlx::fuzz::InDirectory here(install.root());
    qlx::exporter::RunContext ctx;
    ctx.console.out = [](std::string_view) {};
    ctx.console.err = [](std::string_view) {};
    ctx.console.wait_key = [] {};
    qlx::exporter::RunEnd end = qlx::exporter::run_veldrix(ctx, {circuit, "TDA", dialect});
    QLX_FUZZ_CHECK(end != qlx::exporter::RunEnd::kQuit);
    int status = qlx::converter::run_converter({"OLD\\" + old_circuit, "OUT"}, qlx::fuzz::quiet_converter_console(),
                                               [] { return 0; });
    QLX_FUZZ_CHECK(status == qlx::converter::kExitOk || status == qlx::converter::kExitFailed);
  }
  qlx::fuzz::write_whole_file(install.root() / "COMPEDIT.QLX", originals.definitions);
  return 0;
}

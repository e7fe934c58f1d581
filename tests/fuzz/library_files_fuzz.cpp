// The current library files: each input replaces one file of the library FZ (otherwise
// a copy of the converted STD library) and an example circuit that names library FZ is
// exported with it, so the alias index, RLC table and parameter values go through the
// whole deck writer. The same bytes are also read as every table directly, with the
// lookups of both programs. The first byte chooses the file, the circuit and the
// dialect; the rest is the file.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/run_context.h"
#include "exporter/run_flow.h"
#include "formats/array_image.h"
#include "formats/library.h"
#include "tests/fuzz/fuzz_support.h"

namespace f = qlx::formats;
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 11> kExtensions = {"ALS", "RLC", "OPA", "DIO", "BJT", "MOS",
                                                          "PUL", "SIN", "POL", "JFT", "UTX"};

// The library FZ and one circuit per example naming it (FZ_<n>.CIR), made once.
struct LibraryCopy {
  std::map<std::string, std::string> originals;  // extension -> STD file bytes
  std::vector<std::string> circuits;

  LibraryCopy() {
    const auto& install = qlx::fuzz::Installation::example();
    const fs::path data = install.root() / "DATA";
    for (std::string_view ext : kExtensions) {
      std::string bytes = qlx::fuzz::read_whole_file(data / ("STD." + std::string(ext)));
      originals[std::string(ext)] = bytes;
      qlx::fuzz::write_whole_file(data / ("FZ." + std::string(ext)), bytes);
    }
    for (const std::string& name : install.circuits()) {
      std::string text = qlx::fuzz::read_whole_file(data / (name + ".CIR"));
      std::size_t at = text.find("\nSTD\r\n");
      if (at == std::string::npos) at = text.find("\nSTD\n");
      if (at == std::string::npos) continue;
      text.replace(at + 1, 3, "FZ");
      std::string copy = "FZ_" + std::to_string(circuits.size());
      qlx::fuzz::write_whole_file(data / (copy + ".CIR"), text);
      circuits.push_back(copy);
    }
    if (circuits.empty()) qlx::fuzz::setup_failed("no example circuit names library STD");
    // Each copy must export with the unchanged library, or the target tests nothing.
    for (const std::string& name : circuits) {
      if (export_circuit(name, "1") != qlx::exporter::RunEnd::kDeckWritten) {
        qlx::fuzz::setup_failed(name + " does not export with the copied library");
      }
    }
  }

  static qlx::exporter::RunEnd export_circuit(const std::string& name, const char* dialect) {
    qlx::exporter::RunContext ctx;
    ctx.console.out = [](std::string_view) {};
    ctx.console.err = [](std::string_view) {};
    ctx.console.wait_key = [] {};
    qlx::fuzz::InDirectory here(qlx::fuzz::Installation::example().root());
    return qlx::exporter::run_veldrix(ctx, {name, "TDA", dialect});
  }
};

void read_tables(std::span<const std::uint8_t> file) {
  f::AliasIndex index;
  f::load_array_image_bytes(file, index.data());
  for (int kind = -1; kind <= f::kModelKinds; ++kind) {
    for (int record = 0; record < f::kRecordsPerKind && f::is_model_kind(kind); ++record) {
      int entry = f::alias_entry(kind, record);
      for (f::AliasReading reading : {f::kExporterAliasReading, f::kConverterAliasReading}) {
        std::string name = f::alias_name(index, entry, reading);
        int found = f::lookup_alias(index, kind, name, reading);
        QLX_FUZZ_CHECK(name.empty() ? found == -1 : found >= 0 && found <= record);
      }
    }
    (void)f::lookup_alias(index, kind, "");
  }
  for (int entry = 0; entry < 20; ++entry) (void)f::alias_header_words(index, entry);

  f::RlcTable rlc;
  f::load_array_image_bytes(file, rlc.data());
  for (std::size_t entry = 0; entry < f::kRlcEntries; ++entry) {
    std::string name = f::rlc_name(rlc, entry);
    QLX_FUZZ_CHECK(name.size() <= f::kRlcNameWidth + 1);
    QLX_FUZZ_CHECK(f::rlc_value(rlc, entry).size() <= f::kRlcValueWidth + 1);
    if (!name.empty()) QLX_FUZZ_CHECK(f::lookup_rlc(rlc, name).has_value());
  }

  for (int kind = 0; kind < f::kModelKinds; ++kind) {
    f::ParameterFile parameters(kind);
    f::load_array_image_bytes(file, parameters.data());
    for (int plane = -1; plane <= f::kPlanes; ++plane) {
      for (int p = -1; p <= parameters.parameters(); ++p) {
        (void)parameters.get(plane, p, -1);
        (void)parameters.get(plane, p, 0);
        (void)parameters.get(plane, p, f::kRecordsPerKind - 1);
        (void)parameters.get(plane, p, f::kRecordsPerKind);
      }
    }
  }
  (void)f::parse_user_function_file(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const LibraryCopy library;
  const auto& install = qlx::fuzz::Installation::example();
  std::span<const std::uint8_t> file(data + 1, size - 1);
  read_tables(file);

  const std::uint8_t choice = data[0];
  const std::string ext(kExtensions[choice % kExtensions.size()]);
  const std::size_t rest = choice / kExtensions.size();
  const std::string& circuit = library.circuits[rest % library.circuits.size()];
  const char* dialect = rest / library.circuits.size() % 2 == 0 ? "1" : "2";
  const fs::path target = install.root() / "DATA" / ("FZ." + ext);
  qlx::fuzz::write_whole_file(target, qlx::fuzz::as_text(file));

  QLX_FUZZ_CHECK(LibraryCopy::export_circuit(circuit, dialect) != qlx::exporter::RunEnd::kQuit);
  qlx::fuzz::write_whole_file(target, library.originals.at(ext));
  return 0;
}

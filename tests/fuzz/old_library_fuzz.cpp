// The old library file with the library converter: each input is written as
// OLD/LIBRARY.FZ of a copy of the example installation and converted into the eleven
// files DATA/FZ.* by the converter's own run.
#include <cstdint>
#include <string>

#include "formats/old_library.h"
#include "libconv/library_converter.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& install = qlx::fuzz::Installation::example();
  qlx::fuzz::write_whole_file(install.root() / "OLD" / "LIBRARY.FZ", qlx::fuzz::as_text({data, size}));
  qlx::fuzz::InDirectory here(install.root());
  qlx::libconv::RunOutcome end =
      qlx::libconv::run_library_converter("OLD\\LIBRARY.FZ DATA", qlx::fuzz::quiet_library_console());
  // The file loads unless it is shorter than its header says; then nothing is written.
  qlx::formats::OldLibrary lib;
  bool loads = qlx::formats::load_old_library_bytes({data, size}, lib) == qlx::formats::OldLibraryLoad::kLoaded;
  QLX_FUZZ_CHECK(end == (loads ? qlx::libconv::RunOutcome::kWritten : qlx::libconv::RunOutcome::kBadLibrary));
  return 0;
}

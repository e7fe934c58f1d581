// The old circuit reader with the whole conversion and the circuit file writer: each
// input is written as OLD/FUZZ.NET of a copy of the example installation (with the old
// library OLD/LIBRARY.STD and its converted alias index DATA/STD.ALS) and converted
// into DATA/FUZZ.CIR by the converter's own run.
#include <cstdint>
#include <string>

#include "converter/run_flow.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& install = qlx::fuzz::Installation::example();
  qlx::fuzz::write_whole_file(install.root() / "OLD" / "FUZZ.NET", qlx::fuzz::as_text({data, size}));
  qlx::fuzz::InDirectory here(install.root());
  int status = qlx::converter::run_converter({"OLD\\FUZZ", "DATA"}, qlx::fuzz::quiet_converter_console(),
                                             [] { return 0; });
  QLX_FUZZ_CHECK(status == qlx::converter::kExitOk || status == qlx::converter::kExitFailed);
  return 0;
}

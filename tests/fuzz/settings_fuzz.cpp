// The settings file as both programs read it: the exporter's every item and the
// converter's three lines, on the raw bytes and on the text as the file reader gives it
// (uniform line ends, cut at Ctrl-Z).
#include <cstdint>
#include <string>

#include "formats/settings.h"
#include "platform/files.h"
#include "tests/fuzz/fuzz_support.h"

namespace f = qlx::formats;

namespace {

void read_both_ways(const std::string& text) {
  f::Settings s = f::parse_settings(text);
  // The lookups the deck writer makes.
  (void)s.gmin();
  for (int n = -1; n <= static_cast<int>(s.settings_list.size()) + 1; ++n) (void)s.settings_entry(n);
  f::OptionSwitches again = f::apply_option_digits(s.option_digits);
  QLX_FUZZ_CHECK(again.extended_bjt_parameters == s.options.extended_bjt_parameters);
  QLX_FUZZ_CHECK(again.mos_model_level == s.options.mos_model_level);
  QLX_FUZZ_CHECK(s.options.mos_model_level == 0 || s.options.mos_model_level == 1 || s.options.mos_model_level == 3);
  (void)f::parse_converter_settings(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string raw = qlx::fuzz::as_text({data, size});
  read_both_ways(qlx::platform::normalize_text(raw));
  read_both_ways(raw);
  return 0;
}

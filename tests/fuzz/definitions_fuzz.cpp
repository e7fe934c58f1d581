// The component definitions file: loaded the way both programs load it (the payload of
// the file into the 2448-word block, then decoded), and the payload decoded as it is;
// then every lookup the programs make on the kinds: names, classes, shapes, pin orders,
// pin ranges and offsets, the converter's pin maps and its searches by name and class.
#include <cstdint>
#include <span>
#include <vector>

#include "converter/conversion.h"
#include "formats/array_image.h"
#include "formats/definitions.h"
#include "tests/fuzz/fuzz_support.h"

namespace f = qlx::formats;

namespace {

void look_up_everything(const f::ComponentDefinitions& d) {
  const int nt = d.kind_count();
  QLX_FUZZ_CHECK(nt >= 0 && nt <= f::kMaxKinds);
  for (int k = -1; k <= nt + 1; ++k) {
    std::string_view name = d.kind_name(k);
    (void)d.element_class(k);
    (void)d.shape_index(k);
    QLX_FUZZ_CHECK(d.pin_order(k).size() <= f::kPinOrderChars);
    f::PinRange pins = d.kind_pins(k);
    QLX_FUZZ_CHECK(pins.count >= 0 && pins.count <= f::kMaxShapePins);
    for (int p = 0; p < pins.count; ++p) (void)d.pin_offset(pins.first + p);
    std::array<int, 8> map = qlx::converter::pin_map(d, k);
    for (int m : map) QLX_FUZZ_CHECK(m >= -1 && m < 8);
    if (auto found = d.find_kind_by_name(name)) {
      QLX_FUZZ_CHECK(*found >= 1 && *found <= nt && d.kind_name(*found) == name);
    }
  }
  for (int g = -2; g <= f::kShapePinEntries + 1; ++g) {
    f::PinRange pins = d.shape_pins(g);
    QLX_FUZZ_CHECK(pins.count >= 0 && pins.count <= f::kMaxShapePins);
  }
  for (int c = -1; c <= 40; ++c) {
    if (auto found = d.find_kind_by_class(c)) QLX_FUZZ_CHECK(d.element_class(*found) == c);
  }
  for (int slot = -1; slot <= static_cast<int>(d.pin_offsets.size()) + 1; ++slot) (void)d.pin_offset(slot);
  (void)d.find_kind_by_name("");
  (void)d.find_kind_by_name("SHORT6");
  (void)d.find_kind_by_name("TIE");
}

void decode_and_look_up(std::span<const std::uint8_t> payload) {
  f::DefinitionsDecode decoded = f::decode_definitions(payload);
  if (decoded.status == f::DefinitionsStatus::kOk) {
    look_up_everything(decoded.definitions);
  } else {
    QLX_FUZZ_CHECK(!decoded.error.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> file(data, size);
  if (f::read_array_image_header(file)) {
    std::vector<std::uint8_t> block(2 * f::kDefinitionsWords, 0);
    f::load_array_image_bytes(file, block);
    decode_and_look_up(block);
  }
  decode_and_look_up(file);
  return 0;
}

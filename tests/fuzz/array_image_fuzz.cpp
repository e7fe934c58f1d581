// The array image loader on a file in memory: the header read, the payload loaded into
// destinations shorter than, equal to and longer than it, and an image built from the
// loaded payload loading back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/array_image.h"
#include "tests/fuzz/fuzz_support.h"

namespace f = qlx::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> file(data, size);
  auto header = f::read_array_image_header(file);
  QLX_FUZZ_CHECK(header.has_value() == (size >= f::kArrayImageHeaderSize));
  const std::size_t payload = size >= f::kArrayImageHeaderSize ? size - f::kArrayImageHeaderSize : 0;

  // Destinations around the payload's size and the sizes the programs load into.
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, payload / 2, payload, payload + 3,
                             std::size_t{4896}, std::size_t{5052}}) {
    std::vector<std::uint8_t> destination(length, 0xA5);
    f::LoadResult loaded = f::load_array_image_bytes(file, destination);
    QLX_FUZZ_CHECK((loaded.status == 0) == header.has_value());
    if (!header) {
      QLX_FUZZ_CHECK(loaded.status != 0);
      QLX_FUZZ_CHECK(std::all_of(destination.begin(), destination.end(), [](std::uint8_t b) { return b == 0xA5; }));
      continue;
    }
    QLX_FUZZ_CHECK(loaded.payload == payload);
    QLX_FUZZ_CHECK(loaded.loaded == std::min(length, payload));
    QLX_FUZZ_CHECK(std::equal(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(loaded.loaded),
                              file.begin() + static_cast<std::ptrdiff_t>(f::kArrayImageHeaderSize)));
    QLX_FUZZ_CHECK(std::all_of(destination.begin() + static_cast<std::ptrdiff_t>(loaded.loaded), destination.end(),
                               [](std::uint8_t b) { return b == 0xA5; }));
  }

  if (header) {
    std::span<const std::uint8_t> bytes = file.subspan(f::kArrayImageHeaderSize);
    std::vector<std::uint8_t> image = f::build_array_image(bytes, header->segment, header->offset);
    auto rebuilt = f::read_array_image_header(image);
    QLX_FUZZ_CHECK(rebuilt.has_value());
    QLX_FUZZ_CHECK(rebuilt->marker == f::kArrayImageMarker);
    QLX_FUZZ_CHECK(rebuilt->segment == header->segment && rebuilt->offset == header->offset);
    QLX_FUZZ_CHECK(rebuilt->length == static_cast<std::uint16_t>(bytes.size()));
    std::vector<std::uint8_t> back(bytes.size());
    QLX_FUZZ_CHECK(f::load_array_image_bytes(image, back).status == 0);
    QLX_FUZZ_CHECK(std::equal(back.begin(), back.end(), bytes.begin(), bytes.end()));
  }
  return 0;
}

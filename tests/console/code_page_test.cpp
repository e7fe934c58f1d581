#include "console/code_page.h"

#include <gtest/gtest.h>

#include "console/memory_screen.h"
#include "console/screen.h"

namespace qlx::console {
namespace {

TEST(CodePage437, EveryHighByteIsItsCharacter) {
  struct Row {
    unsigned char byte;
    const char* utf8;
  };
  // The first and last of each block of the code page, and the ones a circuit text
  // holds most (micro, ohm, degree, plus-minus).
  const Row rows[] = {{0x80, "Ç"}, {0x81, "ü"}, {0x82, "é"}, {0x9E, "₧"}, {0x9F, "ƒ"},
                      {0xA0, "á"}, {0xA9, "⌐"}, {0xAF, "»"}, {0xB0, "░"}, {0xC9, "╔"},
                      {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xEA, "Ω"},
                      {0xF1, "±"}, {0xF8, "°"}, {0xFD, "²"}, {0xFE, "■"}, {0xFF, "\u00A0"}};
  for (const Row& r : rows) {
    EXPECT_EQ(cp437_to_utf8(std::string(1, static_cast<char>(r.byte))), r.utf8) << int(r.byte);
  }
  // Every high byte is a character of its own: 128 different code points, none ASCII.
  std::u32string all;
  for (int byte = 0x80; byte <= 0xFF; ++byte) all += cp437_code_point(static_cast<unsigned char>(byte));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_GE(all[i], char32_t{0xA0}) << i;
    EXPECT_EQ(all.find(all[i]), i) << i;
  }
  // The box characters of the form are the same code points.
  for (int byte = 0xB0; byte <= 0xDF; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(cp437_box_code_point(b), cp437_code_point(b)) << byte;
  }
}

TEST(CodePage437, TextsKeepTheirAsciiBytes) {
  EXPECT_EQ(cp437_to_utf8(""), "");
  EXPECT_EQ(cp437_to_utf8("AMP\t1K 5%\r"), "AMP\t1K 5%\r");
  EXPECT_EQ(cp437_to_utf8("\"5\"\t\xE9"), "\"5\"\tΘ");
  EXPECT_EQ(cp437_to_utf8("\xBA   VELDRIX \xBA\x81"), "║   VELDRIX ║ü");
  EXPECT_EQ(utf8_decode(cp437_to_utf8("10\xE6" "F \xEA")), U"10\u00B5F \u03A9");
}

}  // namespace
}  // namespace qlx::console

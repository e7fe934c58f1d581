// Circuit texts into SVG: code page 437 bytes as their UTF-8 characters, the XML
// special characters escaped.
#include "console/code_page.h"
#include "tools/draw/drawing.h"

namespace qlx::tools::draw {

namespace {

// Code page 437's glyphs for the control bytes 0x00..0x1F (0x00 shows as a blank).
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00..07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08..0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10..17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18..1F
};

// The control bytes as their glyphs, as XML cannot hold them; every other byte is the
// code page's own character.
char32_t cp437_code_point(unsigned char byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte == 0x7F) return 0x2302;
  return console::cp437_code_point(byte);
}

}  // namespace

std::string xml_text(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += console::utf8_encode(cp437_code_point(static_cast<unsigned char>(c))); break;
    }
  }
  return out;
}

}  // namespace qlx::tools::draw

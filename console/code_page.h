// Code page 437, the character set of the DOS texts the suite reads (circuit texts,
// library names, the form's box lines), and its UTF-8 form for what a Linux terminal
// or program reads.
#pragma once

#include <string>
#include <string_view>

namespace qlx::console {

// The Unicode character of a code page 437 byte: an ASCII byte (below 0x80) is its
// own character; 0x80..0xFF are the accented letters, symbols, box lines, shades,
// Greek letters and signs of the code page (0x82 is U+00E9, 0xC9 U+2554).
char32_t cp437_code_point(unsigned char byte);

// A code page 437 text as UTF-8: ASCII bytes stay as they are, every other byte
// becomes its character.
std::string cp437_to_utf8(std::string_view text);

// UTF-8 encoding of one code point.
std::string utf8_encode(char32_t code_point);

}  // namespace qlx::console

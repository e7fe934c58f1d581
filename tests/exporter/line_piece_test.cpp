#include "exporter/line_piece.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exporter/deck.h"

namespace qlx::exporter {
namespace {

// A piece's numbers are the texts append_int writes, for the node and counter values
// the element lines put in pieces and beyond.
TEST(LinePiece, NumbersAreWrittenAsAppendIntWritesThem) {
  for (long value = -40000; value <= 40000; value += value >= -10 && value <= 1100 ? 1 : 7) {
    std::string expected = "  ";
    append_int(expected, value);
    expected += ' ';
    LinePiece piece;
    piece.add("  ").add_number(value).add(' ');
    ASSERT_EQ(piece.view(), expected) << value;
  }
  for (long value : {0L, 9L, 10L, 99L, 100L, 32767L, -32768L, 2147483647L, -9223372036854775807L - 1}) {
    std::string expected;
    append_int(expected, value);
    LinePiece piece;
    ASSERT_EQ(piece.add_number(value).view(), expected) << value;
  }
}

TEST(LinePiece, AppendsItsTextToTheLine) {
  std::string line = "R1";
  LinePiece piece;
  piece.add("  ").add_number(3).add("  ").add_number(0).add(' ').append_to(line);
  EXPECT_EQ(line, "R1  3  0 ");
}

// A line text keeps every piece in order whatever its length: short pieces of every
// size, pieces that cross the end of the buffer, one longer than the buffer, and room
// asked for at its end.
TEST(LineText, KeepsPiecesOfAnyLengthInOrder) {
  std::string line = "left over";
  std::string expected;
  {
    LineText text(line);
    for (std::size_t n = 0; n <= 40; ++n) {
      const std::string piece(n, static_cast<char>('a' + n % 26));
      text.add(piece);
      expected += piece;
      text.add('|');
      expected += '|';
    }
    const std::string long_piece(LineText::kCapacity + 7, 'L');
    text.add(long_piece);
    expected += long_piece;
    for (int k = 0; k < 30; ++k) {
      char* out = text.room(12);
      std::memcpy(out, "  12345", 7);
      text.end_at(out + 7);
      expected += "  12345";
    }
    text.finish();
  }
  EXPECT_EQ(line, expected);
}

}  // namespace
}  // namespace qlx::exporter

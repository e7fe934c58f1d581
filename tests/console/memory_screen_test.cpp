/*
 * Drives an in-memory screen that stands in for a real console: drawing calls fill a grid of
 * cells, move a cursor and add to a log of writes, while reads take keys and lines from a script
 * queued beforehand. Rows and columns count from 1. Tests compare row text, inverted cells, cursor
 * position and the log, and the last one checks the box character conversion that drawn frames
 * rely on.
 */
#include "console/memory_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qlx::console {
namespace {

TEST(MemoryScreen, PutTextAndValueSetCellsAttributesAndCursor) {
  MemoryScreen s;
  s.put_text(8, 8, "Circuit Path:");
  // The value is 10 characters long with its blanks, so it covers columns 8 to 17 and the x lands
  // right after it in 18.
  s.put_value(9, 8, " C:\\WORK\\ ");
  s.put_text(9, 18, "x");  // back to normal colours after a value
  // Blanks to the right of the last character are left out of row_text, while the 7 on the left
  // stay.
  EXPECT_EQ(s.row_text(8), "       Circuit Path:");
  EXPECT_EQ(s.text_at(9, 8, 11), " C:\\WORK\\ x");
  EXPECT_FALSE(s.inverted(9, 7));
  for (int col = 8; col <= 17; ++col) EXPECT_TRUE(s.inverted(9, col)) << col;
  EXPECT_FALSE(s.inverted(9, 18));
  EXPECT_FALSE(s.inverted(8, 8));
  EXPECT_EQ(s.cursor_row(), 9);
  EXPECT_EQ(s.cursor_col(), 19);
}

TEST(MemoryScreen, ClearFieldShowMessageAndClearScreen) {
  MemoryScreen s;
  s.put_text(21, 1, std::string(80, 'x'));
  // Leaves an inverted cell inside the range to be cleared, so that the colour reset can be seen.
  s.put_value(21, 10, "V");
  s.clear_field(21, 3);
  // 61 blanks from column 3 reach column 63; the rest of the row stays.
  EXPECT_EQ(s.row_text(21), "xx" + std::string(61, ' ') + std::string(17, 'x'));
  EXPECT_FALSE(s.inverted(21, 10));  // a blank written in normal colours
  EXPECT_EQ(s.cursor_col(), 64);

  s.show_message(21, 3, "Would you like");
  EXPECT_EQ(s.row_text(21), "xxWould you like" + std::string(47, ' ') + std::string(17, 'x'));
  // The cursor stops after the 14 characters of the message (3 + 14 = 17), not after the blanks
  // that fill the field.
  EXPECT_EQ(s.cursor_col(), 17);

  s.clear_screen();
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(s.row_text(row), "") << row;
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.clear_count(), 1);
}

TEST(MemoryScreen, ShowAtCursorAnnouncesTextsOverOneHundredCharacters) {
  struct Row {
    std::size_t length;
    bool announced;
  };
  // 100 is the longest text shown without the notice and 101 the shortest with it.
  for (const Row r : {Row{100, false}, Row{101, true}, Row{0, false}}) {
    MemoryScreen s;
    // An empty text draws nothing and serves to move the cursor to row 5, column 1.
    s.put_text(5, 1, "");
    s.show_at_cursor(std::string(r.length, 'e'), MessageKind::kFailure);
    EXPECT_EQ(s.writes().back().kind, MessageKind::kFailure);
    EXPECT_EQ(s.text_at(20, 2, 10) == "Big String", r.announced) << r.length;
    // The notice takes columns 2 to 11, so the text starts in column 12 and 69 of its 101
    // characters fit up to column 80.
    if (r.announced) {
      // The text follows at the cursor, after the notice, cut at the right edge.
      EXPECT_EQ(s.row_text(20), " Big String" + std::string(69, 'e'));
      EXPECT_EQ(s.writes().back().text.size(), r.length);
      EXPECT_EQ(s.row_text(5), "");
    } else {
      EXPECT_EQ(s.row_text(5), std::string(std::min<std::size_t>(r.length, 80), 'e'));
    }
  }
}

TEST(MemoryScreen, WritingClipsAtTheScreenEdge) {
  MemoryScreen s;
  s.put_text(1, 78, "ABCDE");
  EXPECT_EQ(s.text_at(1, 78, 3), "ABC");
  EXPECT_EQ(s.row_text(2), "");  // no wrap into the next row
  // Three characters fit from column 78, which leaves the cursor at 81, one past the edge.
  EXPECT_EQ(s.cursor_col(), kScreenColumns + 1);
  s.put_text(26, 1, "lost");  // below the screen: nothing drawn
  s.put_text(0, 1, "lost");
  // Only y fits in column 80; z is dropped.
  s.put_value(25, 80, "yz");
  for (int row = 2; row <= kScreenRows; ++row) {
    EXPECT_EQ(s.row_text(row), row == 25 ? std::string(79, ' ') + "y" : "") << row;
  }
  EXPECT_TRUE(s.inverted(25, 80));
  // The log keeps every text whole, clipped or not.
  ASSERT_EQ(s.writes().size(), 4u);
  EXPECT_EQ(s.writes()[0].text, "ABCDE");
  EXPECT_TRUE(s.writes()[3].inverted);
}

TEST(MemoryScreen, BoxCharactersAreStoredAsUnicodeCells) {
  MemoryScreen s;
  // A frame top of 1 + 22 + 1 characters, which fills columns 6 to 29.
  std::string top = cp437_box_utf8(0xC9);
  for (int i = 0; i < 22; ++i) top += cp437_box_utf8(0xCD);
  top += cp437_box_utf8(0xBB);
  s.put_text(2, 6, top);
  EXPECT_EQ(s.cell(2, 6).ch, U'\u2554');
  EXPECT_EQ(s.cell(2, 7).ch, U'\u2550');
  EXPECT_EQ(s.cell(2, 29).ch, U'\u2557');
  EXPECT_EQ(s.cell(2, 30).ch, U' ');
  EXPECT_EQ(s.row_text(2), "     " + top);
  EXPECT_EQ(s.cursor_col(), 30);  // 24 characters, not 72 bytes
  // A byte that is not UTF-8 keeps its own value in the cell.
  s.put_text(3, 1, "\xCD");
  EXPECT_EQ(s.cell(3, 1).ch, U'\u00CD');
}

TEST(MemoryScreen, ScriptedKeysAndLinesThenEndOfInput) {
  MemoryScreen s;
  s.type_key('y');
  s.type_zero_key();
  s.type_line("amp.cir");
  s.type_line("");
  // A queued line counts as one input whatever its length, even an empty one.
  EXPECT_EQ(s.pending_input(), 4u);

  EXPECT_EQ(s.read_key_at(21, 61), "y");
  EXPECT_EQ(s.cursor_row(), 21);
  EXPECT_EQ(s.cursor_col(), 61);
  EXPECT_EQ(s.row_text(21), "");  // keys are not echoed
  // An empty string means a key without a character, which callers must tell apart from nullopt,
  // the end of input.
  EXPECT_EQ(s.read_key(), "");    // the zero-code key

  // A line read writes one blank, echoes what was typed, and Enter ends the row.
  s.put_text(21, 40, "###");
  EXPECT_EQ(s.read_line_at(21, 40), "amp.cir");
  // The blank goes in column 40 and the echo in 41 to 47; column 48 was never written.
  EXPECT_EQ(s.text_at(21, 40, 9), " amp.cir ");
  EXPECT_EQ(s.cursor_row(), 22);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.read_line_at(12, 5), "");
  EXPECT_EQ(s.text_at(12, 5, 1), " ");

  EXPECT_EQ(s.read_key(), std::nullopt);
  EXPECT_EQ(s.read_line_at(21, 3), std::nullopt);
  // Running out of script is an ordinary end of input and is not recorded as an error.
  EXPECT_TRUE(s.script_errors().empty());
}

TEST(MemoryScreen, ReadOfTheWrongKindIsRecordedAndEndsInput) {
  MemoryScreen s;
  s.type_line("AMP");
  s.type_key('N');
  // The script offers a line where a key is wanted, and then a key where a line is wanted; each
  // mismatch is recorded with the input it met.
  EXPECT_EQ(s.read_key(), std::nullopt);
  EXPECT_EQ(s.read_line_at(21, 3), std::nullopt);
  ASSERT_EQ(s.script_errors().size(), 2u);
  EXPECT_NE(s.script_errors()[0].find("AMP"), std::string::npos);
  EXPECT_NE(s.script_errors()[1].find("N"), std::string::npos);
}

TEST(Cp437, BoxBytesMapToTheirUnicodeCharacters) {
  struct Row {
    unsigned char byte;
    const char* utf8;
  };
  const Row rows[] = {{0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"},
                      {0xBC, "╝"}, {0xDA, "┌"}, {0xC4, "─"}, {0xB3, "│"}, {0xD9, "┘"},
                      {0xC5, "┼"}, {0xB0, "░"}, {0xDB, "█"}, {0xDF, "▀"}};
  for (const auto& r : rows) EXPECT_EQ(cp437_box_utf8(r.byte), r.utf8) << int(r.byte);
  // 0xAF and 0xE0 lie just outside the box range 0xB0 to 0xDF, so they pin both of its ends.
  for (unsigned char byte : {0x41, 0x7F, 0x80, 0xAF, 0xE0, 0xFF}) {
    EXPECT_EQ(cp437_box_code_point(byte), std::nullopt) << int(byte);
    EXPECT_EQ(cp437_box_utf8(byte), "") << int(byte);
  }
  EXPECT_EQ(utf8_decode(cp437_to_utf8("\xC9\xCD")), U"\u2554\u2550");
}

}  // namespace
}  // namespace qlx::console

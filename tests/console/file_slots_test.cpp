/*
 * Exercises numbered file slots that are opened for reading or writing and report failure both by
 * return value and through a flag the caller owns. Files are prepared and inspected directly on
 * disk, so the slots' results are compared with real bytes. A slot goes through open, use and
 * close, and opening it again closes what it held before.
 */
#include "console/file_slots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace qlx::console {
namespace {

namespace fs = std::filesystem;

class FileSlotsTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const { dir_.write(name, bytes); }
  std::string bytes_of(const std::string& name) const { return dir_.read(name); }
  qlx::testing::TempDir dir_;
};

TEST_F(FileSlotsTest, FailedOpensGive103AndLeaveTheSlotEmpty) {
  put("QLX.DAT", "C:\\DATA\\\r\n");
  // The slots write their status into this variable, so it is declared first and outlives them.
  std::int16_t flag = 0;
  FileSlots slots(flag);
  ASSERT_EQ(slots.open_for_reading(path("QLX.DAT"), kInputSlot), 0);
  ASSERT_TRUE(slots.is_open(kInputSlot));

  // Each failure first closes what the slot held.
  EXPECT_EQ(slots.open_for_reading(path("MISSING.CIR"), kInputSlot), kIoError);
  EXPECT_EQ(flag, kIoError);
  EXPECT_FALSE(slots.is_open(kInputSlot));
  // A non-empty start value shows that a read returning -1 also empties the string.
  std::string field = "stale";
  EXPECT_EQ(slots.reader(kInputSlot).read_field(field), -1);
  EXPECT_EQ(field, "");

  EXPECT_EQ(slots.open_for_writing(path("NODIR/AMP.TDA"), kDeckSlot), kIoError);
  EXPECT_FALSE(slots.is_open(kDeckSlot));
  EXPECT_EQ(slots.open_for_reading(dir_.path().string(), 3), kIoError);  // a directory
  EXPECT_FALSE(slots.is_open(3));
  // The slot numbers kSlotCount and -1 are refused even though the file exists.
  EXPECT_EQ(slots.open_for_reading(path("QLX.DAT"), kSlotCount), kIoError);
  EXPECT_EQ(slots.open_for_reading(path("QLX.DAT"), -1), kIoError);
}

TEST_F(FileSlotsTest, OpenClearsTheFlagAndReadsTheFileByFields) {
  put("AMP.CIR", "R,1K\r\nC,");
  // Starting from an error proves that a successful open resets the flag to 0.
  std::int16_t flag = kIoError;
  FileSlots slots(flag);
  EXPECT_EQ(slots.open_for_reading(path("amp.cir"), kInputSlot), 0);  // case ignored
  EXPECT_EQ(flag, 0);
  std::string s;
  // Without an argument, reader() gives the fields of the file opened in kInputSlot.
  TextReader& r = slots.reader();
  EXPECT_EQ(r.read_field(s), 0);
  EXPECT_EQ(s, "R");
  EXPECT_EQ(r.read_field(s), 0);
  EXPECT_EQ(s, "1K");
  EXPECT_EQ(r.read_field(s), 0);
  EXPECT_EQ(s, "C");
  // The comma after C ends that field and nothing follows it, so the next read is the end, not an
  // empty field.
  EXPECT_EQ(r.read_field(s), -1);

  flag = kIoError;
  EXPECT_EQ(slots.open_for_writing(path("AMP.TR"), kDeckSlot), 0);
  EXPECT_EQ(flag, 0);
  // A slot open for writing has no fields to read.
  EXPECT_EQ(slots.reader(kDeckSlot).read_field(s), -1);
}

TEST_F(FileSlotsTest, WrittenLinesEndInCrLfAndReopeningClosesTheOldFile) {
  std::int16_t flag = 0;
  FileSlots slots(flag);
  ASSERT_EQ(slots.open_for_writing(path("AMP.TDA"), kDeckSlot), 0);
  EXPECT_TRUE(slots.write_line(kDeckSlot, "* TITLE"));
  EXPECT_TRUE(slots.write_line(kDeckSlot, ""));
  EXPECT_TRUE(slots.write_line(kDeckSlot, ".END"));
  // Opening the slot again closes (and so completes) the first file.
  ASSERT_EQ(slots.open_for_writing(path("SECOND.TDA"), kDeckSlot), 0);
  // Reading the file back is valid only now, because the reopening has closed it; the empty line
  // contributes just its CR LF.
  EXPECT_EQ(bytes_of("AMP.TDA"), "* TITLE\r\n\r\n.END\r\n");
  EXPECT_TRUE(slots.write_line(kDeckSlot, "X"));
  slots.close_all();
  EXPECT_FALSE(slots.is_open(kDeckSlot));
  EXPECT_EQ(bytes_of("SECOND.TDA"), "X\r\n");
  EXPECT_EQ(flag, 0);

  // Writing to a slot without a file for writing is an I/O failure.
  EXPECT_FALSE(slots.write_line(kDeckSlot, "lost"));
  EXPECT_EQ(flag, kIoError);
  EXPECT_TRUE(slots.close(kDeckSlot));  // closing an empty slot does nothing
}

}  // namespace
}  // namespace qlx::console

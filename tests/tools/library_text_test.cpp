// qlxtool's text forms of the library files: canonical texts dump back unchanged, and
// any bytes (garbage included) dump to a text that builds the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/array_image.h"
#include "tools/text_forms.h"

namespace qlx::tools {
namespace {

// The file name alone selects the form here, and that form's dump writes the text. A name without
// a form records a failure and gives an empty text, so a null kind is not dereferenced. The
// expectations do not stop the calling test, which goes on with whatever text it gets.
std::string dumped(const std::string& file_name, const std::vector<std::uint8_t>& bytes) {
  const FileKind* kind = kind_for_file_name(file_name);
  EXPECT_NE(kind, nullptr) << file_name;
  if (kind == nullptr) return {};
  std::string text, error;
  EXPECT_TRUE(kind->dump(bytes, text, error)) << error;
  return text;
}

// The two directions choose their form separately: build_text_form sees only the text, so its
// first line must name the form, while dumping goes by the file name in the row. A row therefore
// also checks that both choices agree.
TEST(LibraryTextForms, CanonicalTextsRoundTrip) {
  // (file name for dump, canonical text)
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"X.ALS", "qlxtool ALS\nwords 0 1 420\nwords 10 10 189\nalias OPA 0 \"LM1\"\n"
                "alias DIO 7 \"TYPE7\"\nalias BJT 3 \"Q2N2222A\"\nalias POL 49 \" LEAD\"\n"},
      {"X.ALS", "qlxtool ALS\nsegment 4660\noffset 16\nalias MOS 1 \"N1\"\nbytes 249 41\n"},
      {"X.RLC", "qlxtool RLC\nentry 0 \"RL\" \"10K\"\nentry 39 \"C\" \"1 2 3\"\nbytes 100 00\n"},
      {"x.rlc", "qlxtool RLC\npayload 22\nentry 0 \"R\" \"1\"\n"},
      {"X.OPA", "qlxtool OPA\nrecord 0 plane 0: 1 2 3 4 5 6 7 8 9 10 11 100000\n"
                "record 49 plane 1: 0 0 0 0 0 0 0 0 0 0 0 -2.5E-9\n"},
      {"X.DIO", "qlxtool DIO\nrecord 3 plane 0: 1E-14 0.5 1 0 0 0 0 0 2 0 1 0.5 1E12 0\n"},
      {"X.BJT", "qlxtool BJT\nlength 3\n"},
      {"X.MOS", "qlxtool MOS\nmarker 0\n"},
      {"X.JFT", "qlxtool JFT\nrecord 0 plane 0: -2 0.0001 0 0 0 0 0 1 1E-14 0 1 0.5\n"},
      {"X.PUL", "qlxtool PUL\nrecord 1 plane 0: 0 5 0 1E-8 5E-7 5.1E-7 1E-6\n"},
      {"X.SIN", "qlxtool SIN\nrecord 0 plane 0: 50 325 0 0 0.1 0 0 0\n"},
      {"X.POL", "qlxtool POL\npayload 3604\nrecord 0 plane 0: 0 0 1 1 2 0 0 0 2\nbytes 3600 01 02 03 04\n"},
      {"X.UTX", "qlxtool UTX\nline 1\nline 10\nline A=SIN(2*\\x14*T)\\\\\nline B= \\x20\nline \n"},
      {"X.UTX", "qlxtool UTX\nline F7=\ntail F8=\\x0A\n"},
      {"LIBRARY.STD", "qlxtool OLDLIB\nrlc 0 \"RL\" \"10K\"\nrlc 79 \"0123456789ABCDEF\" \"V\"\n"
                      "name OPA 0 \"OP1\"\nvalues OPA 0 1 2 3 4 5 6 7 8 9 10 11\n"
                      "name DIO 99 \"ABCDEFGH\"\nseconds TRF 49 0 0 0 1\n"
                      "values POL 49 1 2 3 4 5 6 7 8 9\nbytes 60163 42\n"},
      {"c:\\old\\library.x", "qlxtool OLDLIB\npayload 60160\nname BJT 0 \"Q\"\n"},
      {"LIBRARY.BIG", "qlxtool OLDLIB\npayload 60170\nlength 65000\nbytes 60165 01\n"},
  };
  // The comparison is exact, so a change in line order, spacing or number spelling fails a row.
  // The DIO row, for example, must give 1E12 back in that spelling and not as a row of zeros.
  for (const auto& [file, text] : rows) {
    auto built = build_text_form(text);
    // A row that does not build ends the test, since its bytes would mean nothing to the dump.
    ASSERT_TRUE(built.ok) << text << "\n" << built.error;
    EXPECT_EQ(dumped(file, built.bytes), text);
  }
}

TEST(LibraryTextForms, AnyBytesDumpToATextThatBuildsThem) {
  // The sizes are payload bytes without the header. They include an empty payload (G.POL) and
  // several sizes for one form: ALS with 12, 5052 and 5100 bytes, the old library with 30000,
  // 60164 and 61000.
  const std::vector<std::pair<std::string, std::size_t>> rows = {
      {"G.ALS", 5052}, {"G.ALS", 5100}, {"G.ALS", 12}, {"G.RLC", 880}, {"G.OPA", 4800},
      {"G.MOS", 18801}, {"G.POL", 0},   {"LIBRARY.G", 60164}, {"LIBRARY.G", 30000},
      {"LIBRARY.G", 61000},
  };
  for (const auto& [file, size] : rows) {
    std::vector<std::uint8_t> payload(size);
    // The factor 37 is odd, so the pattern runs through all 256 byte values before it repeats: 11,
    // 48, 85 and so on, wrapping to 14 at i = 7.
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    // The segment and offset are not zero, so a dump that dropped these header words would fail
    // the comparison below.
    auto bytes = formats::build_array_image(payload, 0xBEEF, 0x0042);
    // The first byte is the image marker. These forms must carry a changed marker through the
    // text, unlike the COMPEDIT form, whose dump refuses it.
    bytes[0] = 0x12;
    std::string text = dumped(file, bytes);
    auto built = build_text_form(text);
    ASSERT_TRUE(built.ok) << file << " " << size << ": " << built.error;
    // Comparing inside EXPECT_TRUE keeps a failure message to the file and size instead of
    // printing tens of thousands of bytes.
    EXPECT_TRUE(built.bytes == bytes) << file << " " << size;
  }
  // The user function file: any bytes, CR LF or not.
  std::vector<std::uint8_t> utx;
  // Since 53 is odd, the first 256 steps give each byte value once, including zero, CR, LF and the
  // backslash; the last 44 repeat the start.
  for (int i = 0; i < 300; ++i) utx.push_back(static_cast<std::uint8_t>((i * 53) % 256));
  auto built = build_text_form(dumped("G.UTX", utx));
  ASSERT_TRUE(built.ok) << built.error;
  EXPECT_EQ(built.bytes, utx);
  // Shorter than an array image header: a clear refusal.
  std::string text, error;
  // The marker 0xFD is right here, so it is the length, two bytes of a seven-byte header, that
  // must cause the refusal.
  EXPECT_FALSE(kind_for_file_name("T.ALS")->dump({0xFD, 0}, text, error));
  EXPECT_FALSE(error.empty());
}

TEST(LibraryTextForms, MistakesAreReportedWithTheirLine) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"qlxtool ALS\nalias JFX 0 \"A\"\n", "line 2:"},
      {"qlxtool ALS\n# note\nalias OPA 50 \"A\"\n", "line 3:"},
      {"qlxtool ALS\nalias OPA 0 \"NINECHARS\"\n", "line 2:"},
      {"qlxtool ALS\nwords 421 1 2\n", "line 2:"},
      {"qlxtool RLC\nentry 0 \"NAMES\" \"1\"\n", "line 2:"},
      {"qlxtool RLC\nentry 0 \"R\n", "line 2: unclosed quote"},
      {"qlxtool OPA\nrecord 0 plane 0: 1 2 3\n", "line 2:"},
      {"qlxtool OPA\nrecord 0 plane 2: 1 2 3 4 5 6 7 8 9 10 11 12\n", "line 2:"},
      {"qlxtool SIN\nrecord 0 plane 0: 1 2 3 4 5 6 7 x\n", "line 2: bad number x"},
      {"qlxtool PUL\npayload 4\nbytes 4 00\n", "past the payload"},
      {"qlxtool PUL\nbytes 0 0G\n", "line 2:"},
      {"qlxtool OLDLIB\nname XYZ 0 \"A\"\n", "line 2:"},
      {"qlxtool OLDLIB\nname PUL 50 \"A\"\n", "line 2:"},
      {"qlxtool OLDLIB\nvalues TRF 0 1 2 3\n", "line 2:"},
      {"qlxtool OLDLIB\nsegment 70000\n", "line 2:"},
      {"qlxtool UTX\nline A\\q\n", "line 2:"},
      {"qlxtool UTX\nfunction A\n", "line 2:"},
  };
  for (const auto& [text, expected] : rows) {
    auto built = build_text_form(text);
    EXPECT_FALSE(built.ok) << text;
    EXPECT_NE(built.error.find(expected), std::string::npos) << text << " gave: " << built.error;
  }
}

// Letter case and the folder before the name make no difference, with either kind of slash. A base
// name that is exactly LIBRARY gives OLDLIB whatever its extension, while MYLIBRARY.ALS still goes
// by ALS.
TEST(LibraryTextForms, FileNamesPickTheirKind) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"STD.ALS", "ALS"},         {"std.rlc", "RLC"},        {"A/B/STD.MOS", "MOS"},
      {"STD.UTX", "UTX"},         {"LIBRARY.STD", "OLDLIB"}, {"old/library.abc", "OLDLIB"},
      {"C:\\OLD\\LIBRARY.X", "OLDLIB"}, {"MYLIBRARY.ALS", "ALS"},
  };
  for (const auto& [name, keyword] : rows) {
    const FileKind* kind = kind_for_file_name(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_EQ(kind->keyword, keyword) << name;
  }
}

}  // namespace
}  // namespace qlx::tools

// Old circuits at and just past the converter's limits: the 500 entries of the component
// list counted with the entries the conversion adds, the letters of tie pair names and
// record counts that cannot be right.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converter/circuit_writer.h"
#include "converter/run_flow.h"
#include "platform/files.h"
#include "test_kinds.h"

namespace qlx::converter {
namespace {

using namespace testing;

// Records of the old file, by what they become (test kinds, no library needed).
constexpr const char* kResistor = "1K,200,0,0,101";
constexpr const char* kNpn = "Q,600,0,0,505";        // + 2 short wires
constexpr const char* kOpAmp = "U,1900,0,0,505";     // + 2 short wires
constexpr const char* kNmos = "M,900,0,0,505";       // + 2 short wires, + 1 bulk tie at the end
constexpr const char* kTiePair = ",2000,27,53,0";    // 2 ties
constexpr const char* kLabel = "OUT,2100,0,0,101";   // a node label, no entry
constexpr const char* kUnknown = "?,3000,0,0,0";     // class 30: left out

struct Records {
  int count;
  const char* record;
};

// The old file: the record count, the records, three empty settings groups and an empty
// library name (no alias index is loaded, no old library is needed).
std::string old_file(const std::vector<Records>& runs, const std::string& count = "") {
  std::string records;
  int n = 0;
  for (const Records& r : runs) {
    for (int i = 0; i < r.count; ++i) records += std::string(r.record) + "\r\n";
    n += r.count;
  }
  return (count.empty() ? std::to_string(n) : count) + "\r\n" + records + std::string(25, ',') + "\r\n" +
         std::string(15, ',') + "\r\n" + std::string(24, ',') + "\r\n\r\n";
}

struct Converted {
  std::ostringstream out, err;
  RunContext run = test_run(out, err);
  Circuit circuit;
  OutputSettings settings;
  CircuitOutcome convert(const std::string& text) {
    circuit.input_name = "OLD/BIG.NET";
    return convert_old_text(run, circuit, platform::normalize_text(text), settings);
  }
};

const std::string kTooMany = "Error... to many Component in circuit\n";

TEST(ComponentLimit, EntriesAddedByTheConversionCount) {
  struct Case {
    const char* name;
    std::vector<Records> runs;
    CircuitOutcome outcome;
    std::size_t entries;  // when written
    std::string err;
  };
  const std::vector<Case> cases = {
      {"500 parts", {{500, kResistor}}, CircuitOutcome::kWritten, 500, ""},
      {"transistor wires reach 500", {{497, kResistor}, {1, kNpn}}, CircuitOutcome::kWritten, 500, ""},
      {"transistor wires pass 500", {{498, kResistor}, {1, kNpn}}, CircuitOutcome::kSkipped, 0, kTooMany},
      {"op-amp wires reach 500", {{497, kResistor}, {1, kOpAmp}}, CircuitOutcome::kWritten, 500, ""},
      {"op-amp wires pass 500", {{498, kResistor}, {1, kOpAmp}}, CircuitOutcome::kSkipped, 0, kTooMany},
      {"second tie reaches 500", {{498, kResistor}, {1, kTiePair}}, CircuitOutcome::kWritten, 500, ""},
      {"second tie passes 500", {{499, kResistor}, {1, kTiePair}}, CircuitOutcome::kSkipped, 0, kTooMany},
      // The 501st record is counted before it is known to be a label.
      {"label as record 501", {{500, kResistor}, {1, kLabel}}, CircuitOutcome::kSkipped, 0, kTooMany},
      {"a label gives its place back", {{499, kResistor}, {1, kLabel}, {1, kResistor}},
       CircuitOutcome::kWritten, 500, ""},
      {"an unknown record gives its place back", {{499, kResistor}, {1, kUnknown}, {1, kResistor}},
       CircuitOutcome::kWritten, 500,
       "Warning... unknown component code 3000 in OLD/BIG.NET\n"},
      // Finishing adds the transistor's bulk tie (no battery: no battery ties).
      {"bulk tie reaches 500", {{496, kResistor}, {1, kNmos}}, CircuitOutcome::kWritten, 500,
       "Error... must have a battery for MOS's\n"},
      {"bulk tie passes 500", {{497, kResistor}, {1, kNmos}}, CircuitOutcome::kSkipped, 0, kTooMany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converted t;
    EXPECT_EQ(t.convert(old_file(c.runs)), c.outcome);
    if (c.outcome == CircuitOutcome::kWritten) {
      EXPECT_EQ(t.circuit.components.size(), c.entries);
      EXPECT_EQ(t.circuit.pin_nets.size(), c.entries);
    }
    EXPECT_EQ(t.err.str(), c.err);
  }
}

TEST(ComponentLimit, CountsThatCannotBeRight) {
  struct Case {
    std::string count;
    int records;
    CircuitOutcome outcome;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"0", 0, CircuitOutcome::kWritten, ""},
      {"-1", 0, CircuitOutcome::kSkipped,
       "Can't read file OLD/BIG.NET: negative component count -1 at line 1\n"},
      {"-32768", 1, CircuitOutcome::kSkipped,
       "Can't read file OLD/BIG.NET: negative component count -32768 at line 1\n"},
      {"32768", 1, CircuitOutcome::kSkipped,
       "Can't read file OLD/BIG.NET: malformed number \"32768\" at line 1\n"},
      // More records announced than the file holds: the settings run out.
      {"3", 2, CircuitOutcome::kSkipped, "Can't read file OLD/BIG.NET: malformed number \"\" at line 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Converted t;
    EXPECT_EQ(t.convert(old_file({{c.records, kResistor}}, c.count)), c.outcome);
    EXPECT_EQ(t.err.str(), c.err);
  }
}

// The converter keeps every label record, more than the 50 its old tables held.
TEST(ComponentLimit, LabelsHaveNoLimitOfTheirOwn) {
  Converted t;
  ASSERT_EQ(t.convert(old_file({{1, kResistor}, {60, kLabel}})), CircuitOutcome::kWritten);
  ASSERT_EQ(t.circuit.labels.size(), 60u);
  for (const NodeLabel& label : t.circuit.labels) EXPECT_EQ(label.net, 1);  // on the resistor's pin 0
  std::string file = circuit_file_text(KindTable(t.run.kinds), t.circuit, t.settings);
  EXPECT_NE(file.find("\r\n 0 \r\n 60 \r\n 12 , 12 , 1 ,OUT\r\n"), std::string::npos);
}

// Tie pair names are "%" and one letter from code 65 on; code 255 is the last a byte can
// hold, so 191 pairs fit and a 192nd would wrap to a zero byte.
TEST(TiePairs, NamesStayDistinctBytesUpToTheLastLetter) {
  {
    Converted t;
    ASSERT_EQ(t.convert(old_file({{191, kTiePair}})), CircuitOutcome::kWritten) << t.err.str();
    std::set<std::string> names;
    for (const Component& c : t.circuit.components) {
      ASSERT_EQ(c.text.size(), 2u);
      EXPECT_EQ(c.text[0], '%');
      EXPECT_GE(static_cast<unsigned char>(c.text[1]), 65u);
      names.insert(c.text);
    }
    EXPECT_EQ(names.size(), 191u);
    EXPECT_EQ(t.circuit.components.back().text, "%\xFF");
    EXPECT_EQ(t.err.str(), "");
  }
  {
    Converted t;
    EXPECT_EQ(t.convert(old_file({{10, kResistor}, {192, kTiePair}})), CircuitOutcome::kSkipped);
    EXPECT_EQ(t.err.str(), "Can't read file OLD/BIG.NET: more than 191 tie pairs (record 202)\n");
  }
}

// The circuit file has comma-separated fields without quoting; a text that held a comma
// in a quoted old field is written as it is, comma included.
TEST(Texts, CommasFromQuotedFieldsAreWrittenAsHeld) {
  Converted t;
  std::string text = "2\r\n\"10K, 1%\",200,0,0,101\r\n\"OUT,2\",2100,0,0,101\r\n" + std::string("\"1,5\"") +
                     std::string(25, ',') + "\r\n" + std::string(15, ',') + "\r\n\"2,5\"" +
                     std::string(24, ',') + "\r\n\"A,BCD\"\r\n";
  ASSERT_EQ(t.convert(text), CircuitOutcome::kWritten);
  EXPECT_EQ(t.err.str(), "Can't Find Library A,B.ALS\nTry running LOMBARIX first\n");
  std::string file = circuit_file_text(KindTable(t.run.kinds), t.circuit, t.settings);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < file.size();) {
    std::size_t end = file.find("\r\n", start);
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[3], "A,B");
  EXPECT_EQ(lines[5], "RES");
  EXPECT_EQ(lines[6], "12,12,3,1,1,2,10K, 1%");
  EXPECT_EQ(lines[9], " 12 , 12 , 1 ,OUT,2");
  EXPECT_EQ(lines[10], " 7 ");
  EXPECT_EQ(lines[11], "2,5");  // transient entry 0 is the third group's item 0
  EXPECT_EQ(t.circuit.settings.first[0], "1,5");
}

// Library names read out of the circuit must be plain file names; any other is a file
// that cannot be opened, named in the message as built.
TEST(Texts, LibraryNamesThatAreNoPlainNames) {
  struct Case {
    std::string field;
    std::string alias_file;
  };
  const std::vector<Case> cases = {
      {"A/B", "A/B.ALS"},      {"..\\X", "..\\.ALS"}, {"..", "...ALS"},
      {"C:X", "C:X.ALS"},      {"\xC4\xD6Z", "\xC4\xD6Z.ALS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Converted t;
    std::string text = "1\r\nD1,500,0,0,101\r\n" + std::string(25, ',') + "\r\n" + std::string(15, ',') +
                       "\r\n" + std::string(24, ',') + "\r\n\"" + c.field + "\"\r\n";
    ASSERT_EQ(t.convert(text), CircuitOutcome::kWritten);
    EXPECT_EQ(t.err.str(), "Can't Find Library " + c.alias_file + "\nTry running LOMBARIX first\n");
    EXPECT_EQ(t.circuit.components[0].text, "D1");  // not resolved
  }
  // A grounded battery needs the old library file of that name: the run ends.
  Converted t;
  std::string text = "1\r\n5,100,0,3,101\r\n" + std::string(25, ',') + "\r\n" + std::string(15, ',') + "\r\n" +
                     std::string(24, ',') + "\r\nA/B\r\n";
  EXPECT_EQ(t.convert(text), CircuitOutcome::kRunEnds);
  EXPECT_EQ(t.err.str(), "Can't find library LIBRARY.A/B\n");
}

}  // namespace
}  // namespace qlx::converter

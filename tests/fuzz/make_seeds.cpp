// Writes the seeds that are binary or come out of the programs, for the fuzz targets
// and their replay runs: `make_seeds DIR TARGET...` makes DIR/<target>/ for every
// target named (empty for those without generated seeds) and fills them from the example
// installation (the definitions file and the old library built from their text forms,
// the STD library files the library converter makes of it, the circuits the converter
// makes of the example old circuits).
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using qlx::fuzz::read_whole_file;
using qlx::fuzz::write_whole_file;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds DIR TARGET...\n");
    return 2;
  }
  const fs::path out = argv[1];
  const auto& install = qlx::fuzz::Installation::example();
  const fs::path root = install.root();
  for (int i = 2; i < argc; ++i) fs::create_directories(out / argv[i]);
  for (const char* target :
       {"array_image", "definitions", "definitions_runs", "old_library", "library_files", "circuit_deck"}) {
    fs::create_directories(out / target);
  }
  const std::string definitions = read_whole_file(root / "COMPEDIT.QLX");
  write_whole_file(out / "definitions" / "COMPEDIT.QLX", definitions);
  write_whole_file(out / "array_image" / "COMPEDIT.QLX", definitions);
  // definitions_runs: the choice byte (circuit, old circuit, dialect) and the file.
  for (int choice : {0, 0x19, 0x2A, 0x3B, 0x4C, 0x5D, 0x6E, 0x7F, 0x88, 0x93}) {
    write_whole_file(out / "definitions_runs" / ("COMPEDIT_" + std::to_string(choice)),
                     std::string(1, static_cast<char>(choice)) + definitions);
  }
  write_whole_file(out / "old_library" / "LIBRARY.STD", read_whole_file(root / "OLD" / "LIBRARY.STD"));
  write_whole_file(out / "array_image" / "STD.ALS", read_whole_file(root / "DATA" / "STD.ALS"));
  write_whole_file(out / "array_image" / "STD.RLC", read_whole_file(root / "DATA" / "STD.RLC"));

  // library_files: the choice byte (file k of its list, the first circuit, SPICE) and
  // the file.
  const char* extensions[] = {"ALS", "RLC", "OPA", "DIO", "BJT", "MOS", "PUL", "SIN", "POL", "JFT", "UTX"};
  for (int k = 0; k < 11; ++k) {
    std::string seed(1, static_cast<char>(k));
    seed += read_whole_file(root / "DATA" / (std::string("STD.") + extensions[k]));
    write_whole_file(out / "library_files" / extensions[k], seed);
  }
  // circuit_deck: every circuit of the installation, with the choice byte of the
  // analysis letters and dialect the example table gives (TA and D, SPICE and PSpice).
  int n = 0;
  for (const std::string& name : install.circuits()) {
    char choice = static_cast<char>((n % 2 == 0 ? 3 : 4) + (n / 2 % 2) * 7);
    write_whole_file(out / "circuit_deck" / (name + ".CIR"), choice + read_whole_file(root / "DATA" / (name + ".CIR")));
    ++n;
  }
  // A main circuit placing a fuzzed subcircuit: SUB2 with HALF as FZSUB after the mark.
  std::string sub2 = read_whole_file(root / "DATA" / "SUB2.CIR");
  for (std::size_t at = sub2.find(",HALF"); at != std::string::npos; at = sub2.find(",HALF", at)) {
    sub2.replace(at + 1, 4, "FZSUB");
  }
  write_whole_file(out / "circuit_deck" / "SUB2_FZSUB.CIR",
                   std::string(1, '\x04') + sub2 + "%%FZSUB%%\n" + read_whole_file(root / "DATA" / "HALF.CIR"));
  return 0;
}

// qlxtool: the suite's binary files to a readable text form and back.
//   qlxtool build FILE.txt OUT   text form to binary file
//   qlxtool dump FILE            binary file to text form on standard output
//   qlxtool draw FILE [-o OUT.svg] [--nets]   a circuit as an SVG drawing
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/files.h"
#include "tools/draw/draw_command.h"
#include "tools/text_forms.h"

namespace {

void usage(std::FILE* out) {
  std::fputs("usage: qlxtool build FILE.txt OUT\n       qlxtool dump FILE\n", out);
  std::fprintf(out, "       %s\n", std::string(qlx::tools::draw::kDrawUsage).c_str());
}

int build(const std::string& in, const std::string& out) {
  auto bytes = qlx::platform::read_binary_file(in);
  if (!bytes) {
    std::fprintf(stderr, "qlxtool: can't read %s\n", in.c_str());
    return 1;
  }
  std::string text(bytes->begin(), bytes->end());
  auto result = qlx::tools::build_text_form(text);
  if (!result.ok) {
    std::fprintf(stderr, "qlxtool: %s: %s\n", in.c_str(), result.error.c_str());
    return 1;
  }
  if (!qlx::platform::write_binary_file(out, result.bytes)) {
    std::fprintf(stderr, "qlxtool: can't write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int dump(const std::string& in) {
  const auto* kind = qlx::tools::kind_for_file_name(in);
  if (kind == nullptr) {
    std::fprintf(stderr, "qlxtool: %s: unknown file kind (by its name's ending)\n", in.c_str());
    return 1;
  }
  auto bytes = qlx::platform::read_binary_file(in);
  if (!bytes) {
    std::fprintf(stderr, "qlxtool: can't read %s\n", in.c_str());
    return 1;
  }
  std::string text, error;
  if (!kind->dump(*bytes, text, error)) {
    std::fprintf(stderr, "qlxtool: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  std::cout << text;
  return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "--help" || cmd == "-h") {
    usage(stdout);
    return 0;
  }
  if (cmd == "build" && argc == 4) return build(argv[2], argv[3]);
  if (cmd == "dump" && argc == 3) return dump(argv[2]);
  if (cmd == "draw") return qlx::tools::draw::run_draw({argv + 2, argv + argc}, stdout, stderr);
  usage(stderr);
  return 2;
}

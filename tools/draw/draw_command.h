// qlxtool draw FILE [-o OUT.svg] [--nets]: a circuit file or an old circuit file as an
// SVG drawing, run in an installation directory (QLX.DAT, COMPEDIT.QLX).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qlx::tools::draw {

inline constexpr std::string_view kDrawUsage = "qlxtool draw FILE.CIR|FILE.NET [-o OUT.svg] [--nets]";

// args are the words after "draw". Returns the exit status: 0 when the drawing was
// written (messages about parts drawn as marked boxes go to `err`), 1 when a file
// could not be read or written, 2 for a usage error.
int run_draw(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace qlx::tools::draw

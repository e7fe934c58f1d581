// qlxtool draw FILE [-o OUT.svg] [--nets]: a circuit file or an old circuit file as an
// SVG drawing, run in an installation directory (QLX.DAT, COMPEDIT.QLX). qlxtool's
// command line gives the request.
#pragma once

#include <cstdio>
#include <string>

#include "platform/atomic_file.h"

namespace qlx::tools::draw {

struct DrawRequest {
  std::string file;
  std::string output{platform::kStandardOutputName};
  bool nets = false;  // each pin's net number beside it
};

// Returns the exit status: 0 when the drawing was written (messages about parts drawn
// as marked boxes go to `err`), 1 when a file could not be read or written. The SVG
// goes to `out` for the output "-", else to the file, replaced whole or not at all.
int run_draw(const DrawRequest& request, std::FILE* out, std::FILE* err);

}  // namespace qlx::tools::draw

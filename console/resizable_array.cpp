/*
 * Reports a failed allocation by shape, any but 1 or 2 as redim3_, and exits with status 1.
 */
#include "console/resizable_array.h"

#include <cstdio>
#include <cstdlib>

namespace qlx::console {

void allocation_failed(int shape) {
  const char* message = shape == 1 ? "redim1 error" : shape == 2 ? "redim2 error" : "redim3_ error";
  std::fprintf(stderr, "%s\n", message);
  std::exit(1);
}

}  // namespace qlx::console

// The DOS command tail rebuilt from argv.
#pragma once

#include <string>

namespace qlx::platform {

// argv[1..] joined with single blanks, as the program would have found it on DOS.
std::string command_tail(int argc, const char* const* argv);

}  // namespace qlx::platform

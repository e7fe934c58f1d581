// Directory search with DOS wildcards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::platform {

// True when the name matches the pattern: '*' any run of characters, '?' exactly one,
// everything else equal ignoring ASCII case.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The regular files of a DOS directory (empty text: the current directory) whose names
// match the pattern, skipping names that start with '.'. Names come back upper case,
// in byte order of that form. Empty optional when the directory cannot be read.
std::optional<std::vector<std::string>> search_directory(std::string_view dos_dir,
                                                         std::string_view pattern);

}  // namespace qlx::platform

// DOS-style paths on Linux: drive prefixes, both separators and case-insensitive
// lookup of every component, so files from a DOS installation open as named.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qlx::platform {

// True for '\' and '/', the two separators a DOS path may use here.
bool is_separator(char c);

// The host path for a DOS path, without looking at the disk: a drive prefix "X:"
// becomes the directory in QLX_DRIVE_X (or "/" without it) and every '\' becomes '/'.
std::string host_path(std::string_view dos_path);

// The existing file or directory a DOS path names: each component as it is when that
// name exists, else the entry of its directory equal ignoring ASCII case (the first in
// byte order). Empty when some component cannot be found. Each directory is listed
// once per run, when a name first has to be sought in it ignoring case, and listed
// again only when a name is not found in it and the directory changed since. The exact
// name and each candidate are checked on the disk, so removed files are not found.
// The listings are shared by the run's threads; any thread may resolve paths.
std::optional<std::filesystem::path> resolve_existing(std::string_view dos_path);

// The host path under which a file of this DOS path is created: the directory is
// resolved as for opening; an existing file equal ignoring case is replaced; otherwise
// the last component is taken as built. Empty when the directory does not exist. The
// new name joins the directory's listing, so later lookups under any case find it; the
// directory is not listed again for this last component (a file another process
// created in it under another case since it was listed is not replaced). With `status`,
// gives the entry's type and permissions as its lookup saw them (a link not followed;
// type not_found when the directory held no such name).
std::optional<std::filesystem::path> resolve_for_create(std::string_view dos_path,
                                                        std::filesystem::file_status* status = nullptr);

// The host path of a DOS path as far as it exists: the leading components that exist
// resolved as for opening, the rest as built. For messages about a file that could not
// be found or created.
std::filesystem::path nearest_host_path(std::string_view dos_path);

// A name read out of a file that is turned into a path must be plain: no separator,
// no drive, not "." or "..".
bool is_plain_name(std::string_view name);

// The directory text with a separator appended: '\' when it already holds a '\' or
// ends in ':' ("D:" gives the drive's root "D:\"), '/' otherwise. An empty text or
// one already ending in a separator is returned unchanged.
std::string with_separator(std::string_view dir);

// Position (0-based) where the last path component starts: after the last separator
// or drive colon.
std::size_t last_component_start(std::string_view path);

// The path with its last component cut at the component's first '.', keeping a '.'
// that starts the component ("../work/amp.cir" gives "../work/amp", "./out" stays).
std::string cut_extension(std::string_view path);

// ASCII upper case of a byte (a..z only) and of a text; texts equal ignoring it.
inline char upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace qlx::platform

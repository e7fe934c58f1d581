#include "platform/dos_path.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <sys/stat.h>
#include <time.h>
#include <vector>

namespace qlx::platform {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_char(c);
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  }
  return true;
}

static bool has_drive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

std::string host_path(std::string_view dos_path) {
  std::string out;
  std::string_view rest = dos_path;
  if (has_drive(dos_path)) {
    std::string var = "QLX_DRIVE_";
    var += static_cast<char>(upper(dos_path.substr(0, 1))[0]);
    const char* root = std::getenv(var.c_str());
    out = (root != nullptr && *root != '\0') ? root : "/";
    rest = dos_path.substr(2);
    if (!out.empty() && out.back() != '/') out += '/';
    // "C:AMP" and "C:\AMP" both name AMP in the drive's directory.
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
  }
  for (char c : rest) out += (c == '\\') ? '/' : c;
  return out;
}

// Splits a host path into its root ("/" or "") and its components.
static void split_components(const std::string& host, std::string& root,
                             std::vector<std::string>& parts) {
  root = (!host.empty() && host[0] == '/') ? "/" : "";
  std::string cur;
  for (char c : host) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
}

namespace {

// The entries of the directories looked at in this run, each directory listed once and
// its names kept by upper-case form, so that a name equal ignoring case is found
// without listing the directory again for every path that passes through it.
struct DirectoryListing {
  // Names of the directory by their upper-case form, each list in byte order.
  std::unordered_map<std::string, std::vector<std::string>> by_upper;
  // The directory's modification time when it was listed; a listing taken less than
  // a few seconds after that time may miss a change made in the same clock tick, so it
  // counts as changed whenever a name is not found in it.
  struct timespec mtime {};
  bool racy = true;
};

std::unordered_map<std::string, DirectoryListing>& listings() {
  static std::unordered_map<std::string, DirectoryListing> cache;
  return cache;
}

// The listings are shared by every thread of the run that resolves a path: a program
// may read its inputs on one thread while another writes its outputs.
std::mutex& listings_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<struct timespec> modification_time(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtim;
}

void read_listing(const fs::path& dir, DirectoryListing& listing) {
  listing.by_upper.clear();
  auto mtime = modification_time(dir);
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  listing.mtime = mtime.value_or(timespec{});
  listing.racy = !mtime || now.tv_sec - mtime->tv_sec < 3;
  std::error_code ec;
  fs::directory_iterator entries(dir.empty() ? fs::path(".") : dir, ec);
  // A directory that cannot be listed keeps an empty listing: only exact names are
  // found in it, as before.
  if (ec) return;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    listing.by_upper[upper(name)].push_back(std::move(name));
  }
  for (auto& [key, names] : listing.by_upper) std::sort(names.begin(), names.end());
}

DirectoryListing& listing_of(const fs::path& dir) {
  auto [it, inserted] = listings().try_emplace(dir.native());
  if (inserted) read_listing(dir, it->second);
  return it->second;
}

bool changed_since_listed(const fs::path& dir, const DirectoryListing& listing) {
  if (listing.racy) return true;
  auto mtime = modification_time(dir);
  return !mtime || mtime->tv_sec != listing.mtime.tv_sec || mtime->tv_nsec != listing.mtime.tv_nsec;
}

// The entry's type and permissions without following a link (one lstat); not_found
// when it is missing or cannot be looked at.
fs::file_status status_on_disk(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return ec ? fs::file_status(fs::file_type::not_found) : status;
}

// The first name of the listing equal to `name` ignoring case, in byte order, that is
// still on the disk (the exact name has been looked for already).
std::optional<fs::path> case_variant(const fs::path& dir, const DirectoryListing& listing,
                                     const std::string& name, fs::file_status& status) {
  auto it = listing.by_upper.find(upper(name));
  if (it == listing.by_upper.end()) return std::nullopt;
  for (const std::string& candidate : it->second) {
    if (candidate == name) continue;
    status = status_on_disk(dir / candidate);
    if (status.type() != fs::file_type::not_found) return dir / candidate;
  }
  return std::nullopt;
}

// The entry of dir named like `name`: the name itself when it exists, else the first
// entry in byte order that is equal ignoring case. The exact name and every candidate
// are checked on the disk, so a file removed since the listing was read is not found.
// When nothing matches and the directory changed since it was listed, it is listed
// again (`relist`): a directory or file created meanwhile by another process is found.
// `status` is the entry's as the disk check saw it (without following a link): type
// not_found when nothing was found, unknown when it was not looked at.
std::optional<fs::path> find_entry(const fs::path& dir, const std::string& name, bool relist,
                                   fs::file_status& status) {
  fs::path direct = dir / name;
  status = fs::file_status(fs::file_type::unknown);
  if (name == "." || name == "..") return direct;
  status = status_on_disk(direct);
  if (status.type() != fs::file_type::not_found) return direct;
  const std::lock_guard lock(listings_mutex());
  DirectoryListing& listing = listing_of(dir);
  if (auto found = case_variant(dir, listing, name, status)) return found;
  status = fs::file_status(fs::file_type::not_found);
  if (!relist || !changed_since_listed(dir, listing)) return std::nullopt;
  read_listing(dir, listing);
  auto found = case_variant(dir, listing, name, status);
  if (!found) status = fs::file_status(fs::file_type::not_found);
  return found;
}

// A file about to be created under a name its directory did not hold: the listing
// learns the name, so that a later lookup of it under another case finds the file.
void note_new_entry(const fs::path& dir, const std::string& name) {
  const std::lock_guard lock(listings_mutex());
  std::vector<std::string>& names = listing_of(dir).by_upper[upper(name)];
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

}  // namespace

// `status` is that of the last component resolved as its disk check saw it; type
// unknown for none or an unchecked one.
// Resolves the first `count` components one by one from `cur`, which ends as the
// deepest one found; the number found. `status` is that of the last component looked at.
static std::size_t walk_parts(fs::path& cur, const std::vector<std::string>& parts, std::size_t count,
                              fs::file_status& status) {
  status = fs::file_status(fs::file_type::unknown);
  for (std::size_t i = 0; i < count; ++i) {
    auto next = find_entry(cur, parts[i], true, status);
    if (!next) return i;
    cur = std::move(*next);
  }
  return count;
}

// The first `count` components as they are written, under root.
static fs::path exact_path(const std::string& root, const std::vector<std::string>& parts,
                           std::size_t count) {
  std::string joined = root;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) joined += '/';
    joined += parts[i];
  }
  return fs::path(std::move(joined));
}

// A path whose every component exists as written is what the walk below finds too (it
// takes the name itself wherever that exists), so one look at the whole path spares a
// look at each directory on the way. `status` is the whole path's, as for the walk.
static bool exists_as_written(const fs::path& path, fs::file_status& status) {
  status = status_on_disk(path);
  return status.type() != fs::file_type::not_found;
}

static std::optional<fs::path> resolve_parts(const std::string& root,
                                             const std::vector<std::string>& parts,
                                             std::size_t count, fs::file_status& status) {
  if (count > 0) {
    fs::path written = exact_path(root, parts, count);
    if (exists_as_written(written, status)) return written;
  }
  fs::path cur = root;
  if (walk_parts(cur, parts, count, status) < count) return std::nullopt;
  return cur;
}

static std::optional<fs::path> resolve_parts(const std::string& root,
                                             const std::vector<std::string>& parts,
                                             std::size_t count) {
  fs::file_status status;
  return resolve_parts(root, parts, count, status);
}

std::optional<fs::path> resolve_existing(std::string_view dos_path) {
  if (dos_path.empty()) return std::nullopt;
  std::string root;
  std::vector<std::string> parts;
  split_components(host_path(dos_path), root, parts);
  if (parts.empty()) return fs::path(root.empty() ? "." : root);
  return resolve_parts(root, parts, parts.size());
}

std::optional<fs::path> resolve_for_create(std::string_view dos_path, fs::file_status* status) {
  if (status != nullptr) *status = fs::file_status(fs::file_type::unknown);
  if (dos_path.empty() || is_separator(dos_path.back())) return std::nullopt;
  std::string root;
  std::vector<std::string> parts;
  split_components(host_path(dos_path), root, parts);
  if (parts.empty()) return std::nullopt;
  {
    // An existing file under the names as written: its directory is one too.
    fs::path written = exact_path(root, parts, parts.size());
    fs::file_status found_status;
    if (exists_as_written(written, found_status)) {
      if (status != nullptr) *status = found_status;
      return written;
    }
  }
  fs::file_status dir_status;
  auto dir = resolve_parts(root, parts, parts.size() - 1, dir_status);
  if (!dir) return std::nullopt;
  std::error_code ec;
  // A directory its own check saw needs no second look; a link is followed.
  if (!dir->empty() && dir_status.type() != fs::file_type::directory && !fs::is_directory(*dir, ec)) {
    return std::nullopt;
  }
  // The file to be created is not sought again in a changed directory: the run's own
  // files change it with every file written, and a listing per file would cost what
  // the listing once per run saves.
  fs::file_status found_status;
  auto existing = find_entry(*dir, parts.back(), false, found_status);
  if (status != nullptr) *status = found_status;
  if (existing) return existing;
  note_new_entry(*dir, parts.back());
  return *dir / parts.back();
}

fs::path nearest_host_path(std::string_view dos_path) {
  std::string root;
  std::vector<std::string> parts;
  split_components(host_path(dos_path), root, parts);
  fs::path cur = root;
  fs::file_status status;
  for (std::size_t i = walk_parts(cur, parts, parts.size(), status); i < parts.size(); ++i) cur /= parts[i];
  return cur;
}

bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (is_separator(c) || c == ':' || c == '\0') return false;
  }
  return true;
}

std::string with_separator(std::string_view dir) {
  std::string out(dir);
  if (out.empty()) return out;
  char last = out.back();
  if (is_separator(last)) return out;
  out += (last == ':' || out.find('\\') != std::string::npos) ? '\\' : '/';
  return out;
}

std::size_t last_component_start(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (is_separator(c) || c == ':') return i;
  }
  return 0;
}

std::string cut_extension(std::string_view path) {
  std::size_t start = last_component_start(path);
  std::size_t dot = path.find('.', start + 1);
  if (start < path.size() && path[start] == '.') {
    // A leading '.' of the component is kept; "." and ".." stay whole.
    std::string_view comp = path.substr(start);
    if (comp == "." || comp == "..") return std::string(path);
  }
  if (dot == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, dot));
}

}  // namespace qlx::platform

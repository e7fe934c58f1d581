#include "platform/dos_path.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace qlx::platform {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upper(a) == upper(b);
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

// The entry of dir named like `name`: the name itself when it exists, else the first
// entry in byte order that is equal ignoring case.
static std::optional<fs::path> find_entry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path direct = dir / name;
  if (name == "." || name == "..") return direct;
  if (fs::symlink_status(direct, ec).type() != fs::file_type::not_found && !ec) return direct;
  std::vector<std::string> matches;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    std::string entry_name = entry.path().filename().string();
    if (equal_ignoring_case(entry_name, name)) matches.push_back(entry_name);
  }
  if (matches.empty()) return std::nullopt;
  std::sort(matches.begin(), matches.end());
  return dir / matches.front();
}

static std::optional<fs::path> resolve_parts(const std::string& root,
                                             const std::vector<std::string>& parts,
                                             std::size_t count) {
  fs::path cur = root;
  for (std::size_t i = 0; i < count; ++i) {
    auto next = find_entry(cur, parts[i]);
    if (!next) return std::nullopt;
    cur = *next;
  }
  return cur;
}

std::optional<fs::path> resolve_existing(std::string_view dos_path) {
  if (dos_path.empty()) return std::nullopt;
  std::string root;
  std::vector<std::string> parts;
  split_components(host_path(dos_path), root, parts);
  if (parts.empty()) return fs::path(root.empty() ? "." : root);
  return resolve_parts(root, parts, parts.size());
}

std::optional<fs::path> resolve_for_create(std::string_view dos_path) {
  if (dos_path.empty() || is_separator(dos_path.back())) return std::nullopt;
  std::string root;
  std::vector<std::string> parts;
  split_components(host_path(dos_path), root, parts);
  if (parts.empty()) return std::nullopt;
  auto dir = resolve_parts(root, parts, parts.size() - 1);
  if (!dir) return std::nullopt;
  std::error_code ec;
  if (!dir->empty() && !fs::is_directory(*dir, ec)) return std::nullopt;
  auto existing = find_entry(*dir, parts.back());
  if (existing) return existing;
  return *dir / parts.back();
}

fs::path nearest_host_path(std::string_view dos_path) {
  std::string root;
  std::vector<std::string> parts;
  split_components(host_path(dos_path), root, parts);
  fs::path cur = root;
  std::size_t i = 0;
  for (; i < parts.size(); ++i) {
    auto next = find_entry(cur, parts[i]);
    if (!next) break;
    cur = *next;
  }
  for (; i < parts.size(); ++i) cur /= parts[i];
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

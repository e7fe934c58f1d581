#include "platform/file_failure.h"

#include <cstring>
#include <map>
#include <system_error>

namespace qlx::platform {

namespace {

struct FailureRecord {
  std::map<std::string, FileFailure, std::less<>> by_name;
  std::string program;
};

FailureRecord& record() {
  static FailureRecord r;
  return r;
}

std::string shown_path(const std::filesystem::path& host) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(host, ec);
  if (ec) full = host;
  return full.lexically_normal().generic_string();
}

}  // namespace

void record_file_failure(std::string_view dos_path, const std::filesystem::path& host, int error) {
  if (error == 0) return;
  record().by_name.insert_or_assign(std::string(dos_path), FileFailure{shown_path(host), error});
}

void clear_file_failure(std::string_view dos_path) {
  auto& names = record().by_name;
  if (auto it = names.find(dos_path); it != names.end()) names.erase(it);
}

std::optional<FileFailure> file_failure(std::string_view dos_path) {
  const auto& names = record().by_name;
  if (auto it = names.find(dos_path); it != names.end()) return it->second;
  return std::nullopt;
}

void set_program_name(std::string_view name) { record().program = std::string(name); }

const std::string& program_name() { return record().program; }

std::optional<std::string> failure_line(std::string_view dos_path) {
  auto failure = file_failure(dos_path);
  if (!failure) return std::nullopt;
  return program_name() + ": " + failure->host_path + ": " + std::strerror(failure->error);
}

}  // namespace qlx::platform

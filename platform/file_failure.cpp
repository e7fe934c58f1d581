/*
 * Keeps the latest failure per file name in one process-wide map and builds message lines from it.
 * Recording, clearing and looking up each take the record's mutex; the program name is read and
 * set without it. A failure stays until the same name is cleared or fails again.
 */
#include "platform/file_failure.h"

#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace qlx::platform {

namespace {

// The program may read on one thread and write on another: the names' map is guarded.
struct FailureRecord {
  std::mutex mutex;
  // Keys compare byte for byte, so "a.ta" and "A.TA" are separate entries; std::less<> lets find
  // take a string_view directly.
  std::map<std::string, FileFailure, std::less<>> by_name;
  std::string program;  // set once at start-up, before any second thread
};

FailureRecord& record() {
  static FailureRecord r;
  return r;
}

std::string shown_path(const std::filesystem::path& host) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(host, ec);
  if (ec) full = host;
  // Folds dots by text alone, without following links: "/srv/work/../data/x" becomes
  // "/srv/data/x".
  return full.lexically_normal().generic_string();
}

}  // namespace

void record_file_failure(std::string_view dos_path, const std::filesystem::path& host, int error) {
  // Zero leaves an earlier failure of this name in place.
  if (error == 0) return;
  FileFailure failure{shown_path(host), error};
  FailureRecord& r = record();
  const std::lock_guard lock(r.mutex);
  r.by_name.insert_or_assign(std::string(dos_path), std::move(failure));
}

void clear_file_failure(std::string_view dos_path) {
  FailureRecord& r = record();
  const std::lock_guard lock(r.mutex);
  auto& names = r.by_name;
  if (auto it = names.find(dos_path); it != names.end()) names.erase(it);
}

std::optional<FileFailure> file_failure(std::string_view dos_path) {
  FailureRecord& r = record();
  const std::lock_guard lock(r.mutex);
  const auto& names = r.by_name;
  // Returns a copy, which stays valid once the lock is released.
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

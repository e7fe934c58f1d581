// Why the system refused a file. The file functions of this layer record each failure
// that came with an errno, under the name the program used for the file, so that the
// program can add the system's reason to its own failure message:
// "veldrix: /srv/work/DATA/RCLOW.TA: No space left on device".
//
// The record is process-wide, as errno is: the programs name a file in a message long
// after the call that failed (the end of a run names the first file that failed), and
// passing the reason up through every loader would change every format's interface.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qlx::platform {

struct FileFailure {
  std::string host_path;  // absolute, '/' separators, each component as found on disk
  int error = 0;          // errno of the call that failed
};

// Records that an operation on the file the program calls dos_path failed with errno
// `error` on the host file `host` (relative to the working directory, or absolute).
void record_file_failure(std::string_view dos_path, const std::filesystem::path& host, int error);

// Forgets a failure of dos_path: the file was opened or written since.
void clear_file_failure(std::string_view dos_path);

std::optional<FileFailure> file_failure(std::string_view dos_path);

// The program's name for its messages ("veldrix"); set by the command line parser.
void set_program_name(std::string_view name);
const std::string& program_name();

// "PROG: PATH: REASON" for the recorded failure of dos_path, REASON strerror's text;
// empty when the system gave no reason for that file.
std::optional<std::string> failure_line(std::string_view dos_path);

}  // namespace qlx::platform

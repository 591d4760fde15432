// The file --record-keys writes: checked at the start, so that a run whose recording could not
// be kept is refused before anything is typed, and written whole at the end. What was typed is
// never lost: when the file still cannot be written then, the recording goes to standard
// error instead.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// Makes the file's directory, as --dump makes its own, and tries a file beside the name; an
// error message, empty when the recording can be written there.
std::string CheckKeyRecordingPath(const std::filesystem::path& path);

struct KeyRecordingWritten {
  std::string error;  // empty when the file was written
  // Where the recording is: the file, or "standard error".
  std::string where;
};

// Writes `text` whole to `path`; on failure, to standard error after a line that says so.
KeyRecordingWritten WriteKeyRecording(const std::filesystem::path& path, const std::string& text);

}  // namespace host

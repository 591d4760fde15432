/*
 * Guards the output of `--record-keys` at both ends of a run: one function proves that the place
 * can be written, the other stores the finished text or diverts it to standard error.
 */
#include "host/outputs/key_recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/outputs/output_directory.h"
#include "host/outputs/whole_file.h"
#include "host/run/option_values.h"

namespace host {

std::string CheckKeyRecordingPath(const std::filesystem::path& path) {
  if (std::string error = MakeParentDirectory(path, "--record-keys"); !error.empty()) return error;
  // The file is written beside its name and renamed into place: that is the file to try.
  std::filesystem::path probe = path;
  probe += ".partial";
  // Opening with "wb" creates the probe or empties a leftover one; a recording already at `path`
  // keeps its bytes.
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) {
    return "--record-keys: cannot write " + ShownPath(path) + ": " + std::strerror(errno);
  }
  std::fclose(file);
  std::filesystem::remove(probe);
  return {};
}

KeyRecordingWritten WriteKeyRecording(const std::filesystem::path& path, const std::string& text) {
  const std::string error = WriteFileWhole(path, [&](std::FILE* file) {
    // A short count reports failure; empty `text` gives 0 == 0 and succeeds.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  });
  if (error.empty()) return {{}, ShownPath(path)};
  std::fprintf(stderr, "--record-keys: %s; the recording follows here instead\n", error.c_str());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  // `error` stays set although the text was saved elsewhere.
  return {"--record-keys: " + error + " (the recording was written to standard error)",
          "standard error"};
}

}  // namespace host

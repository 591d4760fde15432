// The browser has nowhere to keep files, nor libpng or ffmpeg to make them: the page shows a
// run, and the desktop build records it. The page's words ask for no file, so the outputs
// are empty here; leaving the desktop's out of the build leaves std::filesystem out of the
// download.
#include "host/outputs/dump_index.h"
#include "host/outputs/events_file.h"
#include "host/outputs/frame_outputs.h"
#include "host/outputs/key_recording.h"
#include "host/outputs/output_lock.h"
#include "host/outputs/video_export.h"
#include "host/outputs/whole_file.h"

namespace host {

namespace {

constexpr const char* kNotHere = "files are not written in the browser: use the desktop build";

}  // namespace

DumpIndex::~DumpIndex() = default;
EventsFile::~EventsFile() = default;
VideoExport::~VideoExport() = default;

std::string FrameOutputs::Open(const HostOptions& options) {
  if (options.dump_dir || options.png_dir || options.video_path || options.events_path) {
    return kNotHere;
  }
  return {};
}

std::string FrameOutputs::Write(const platform::Frame&) {
  return {};
}

std::string FrameOutputs::Close() {
  return {};
}

std::vector<std::string> FrameOutputs::Notes() const {
  return {};
}

std::string CheckKeyRecordingPath(const std::filesystem::path&) {
  return kNotHere;
}

KeyRecordingWritten WriteKeyRecording(const std::filesystem::path&, const std::string&) {
  return {kNotHere, {}};
}

std::string WriteFileWhole(const std::filesystem::path&, const std::function<bool(std::FILE*)>&) {
  return kNotHere;
}

OutputLocks::~OutputLocks() = default;

OutputLockResult HoldRunOutputs(const HostOptions&, OutputLocks&) {
  return {};
}

std::string OutputHeldNow(const std::filesystem::path&, bool, std::string_view) {
  return {};
}

}  // namespace host

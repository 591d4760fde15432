// Files written from the frames of a run: raw dumps with their index, PNG frames, video and the
// frames' events.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/outputs/dump_index.h"
#include "host/outputs/events_file.h"
#include "host/outputs/video_export.h"
#include "host/run/host_options.h"
#include "platform/frame.h"

namespace host {

// The size of one raw dump: all of video memory, then the DAC as red, green, blue per entry.
inline constexpr std::size_t kRawDumpBytes = 65'536 + 768;

class FrameOutputs {
 public:
  // Creates the output directories, clears an earlier run's frames out of them and starts the
  // video; an error message when one of them cannot be had.
  std::string Open(const HostOptions& options);
  // Names each row of --events by the part of `program`'s show it belongs to (a last column,
  // `phase`); set before the first frame.
  void NamePhasesOf(std::string_view program) { events_.NamePhasesOf(program); }
  // Writes the frame if it lies in the range; an error message when a file cannot be written.
  std::string Write(const platform::Frame& frame);
  // Completes the video; an error message when it cannot be finished.
  std::string Close();
  // What the run's last line should add: earlier frames removed, a video left out.
  std::vector<std::string> Notes() const;

 private:
  std::string WriteDump(const platform::Frame& frame);

  std::optional<std::filesystem::path> dump_dir_;
  std::optional<std::filesystem::path> png_dir_;
  FrameRange range_;
  DumpIndex index_;
  VideoExport video_;
  EventsFile events_;
  std::vector<std::string> notes_;
};

std::string FrameFileName(std::uint64_t frame, const char* extension);

}  // namespace host

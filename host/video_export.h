// Video files of a run, made by ffmpeg in a child process that reads raw RGB frames from a pipe.
// ffmpeg is started with an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/options.h"
#include "platform/frame.h"

namespace host {

// A kind of video file we write, chosen by the name's extension.
struct VideoContainer {
  std::string_view extension;  // ".mp4"
  std::string_view muxer;      // ffmpeg's -f
  std::string_view codec_args; // ffmpeg's encoder options, space-separated
};

// The container for `path`, or nothing when we do not write that kind.
std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path);
// "mp4, mkv, mov or webm", for messages.
std::string VideoContainerNames();

class VideoExport {
 public:
  VideoExport() = default;
  VideoExport(const VideoExport&) = delete;
  VideoExport& operator=(const VideoExport&) = delete;
  ~VideoExport();

  // Starts ffmpeg; an error message when it cannot be started.
  std::string Open(const std::filesystem::path& path, FrameRange range);
  // Sends one frame at retrace rate, when it lies in the range.
  std::string Write(const platform::Frame& frame);
  // Ends the stream and waits for ffmpeg; the file appears under its name only if ffmpeg
  // finished it. An error message when it did not.
  std::string Close();

 private:
  void Abandon();

  std::filesystem::path path_;
  std::filesystem::path partial_;
  FrameRange range_;
  int pipe_ = -1;
  pid_t child_ = -1;
};

// The frame rate of mode 13h, 25.175 MHz / (800 x 449), as ffmpeg's exact fraction.
inline constexpr const char* kRetraceRate = "125875/1796";

}  // namespace host

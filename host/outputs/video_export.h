// Video files of a run, made by ffmpeg in a child process that reads raw RGB frames from a pipe.
// ffmpeg is started with an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/host_options.h"
#include "host/run/video_container.h"
#include "platform/frame.h"

namespace host {

class VideoExport {
 public:
  VideoExport() = default;
  VideoExport(const VideoExport&) = delete;
  VideoExport& operator=(const VideoExport&) = delete;
  ~VideoExport();

  // Starts ffmpeg encoding at `quality` and `size` (by default the kind's own, 4:3); an error
  // message when it cannot be started or the file's kind cannot hold that quality.
  std::string Open(const std::filesystem::path& path, FrameRange range,
                   VideoQuality quality = VideoQuality::kGood,
                   std::optional<VideoSize> size = std::nullopt);
  // Sends one frame at retrace rate, when it lies in the range (a GIF takes those that begin
  // each of its 1/50 s).
  std::string Write(const platform::Frame& frame);
  // Ends the stream and waits for ffmpeg; the file appears under its name only if ffmpeg
  // finished it and it holds at least one frame. An error message when it could not be made,
  // followed on a second line by ffmpeg's own last word.
  std::string Close();
  // Said at the end when no frame reached the video, so that no file was made.
  const std::string& Note() const { return note_; }

 private:
  void Abandon();
  std::string FfmpegLastLine() const;
  // The bytes of one frame as the encoding's feed has them.
  const std::vector<std::uint8_t>& FeedBytes(const platform::Frame& frame);

  std::filesystem::path path_;
  std::filesystem::path partial_;
  FrameRange range_;
  int pipe_ = -1;
  int log_ = -1;  // ffmpeg's standard error, kept out of the user's way unless it fails
  pid_t child_ = -1;
  VideoFeed feed_ = VideoFeed::kRgb320x200;
  VideoSize size_;
  std::vector<std::uint8_t> feed_bytes_;
  std::vector<std::uint8_t> indexes_;
  std::uint64_t frames_in_range_ = 0;  // seen, whether sent or not
  std::uint64_t next_gif_frame_ = 0;
  std::uint64_t frames_ = 0;  // sent
  std::string note_;
};

}  // namespace host

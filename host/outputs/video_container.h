// The kinds of video file we write, chosen by the name's extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class VideoCodec { kH264, kVp9 };

struct VideoContainer {
  std::string_view extension;  // ".mp4"
  std::string_view muxer;      // ffmpeg's -f
  VideoCodec lossy;            // what the lossy levels write into it
  bool holds_lossless;         // whether it is a home for the lossless archive
};

// The container for `path`, or nothing when we do not write that kind.
std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path);
// "mp4, mkv, mov or webm", for messages.
std::string VideoContainerNames();

// How hard the encoder works for the picture: the lossy levels trade speed for bytes; lossless
// keeps every pixel's RGB exactly, for archives.
enum class VideoQuality { kDraft, kGood, kBest, kLossless };

std::optional<VideoQuality> VideoQualityNamed(std::string_view name);
// "draft, good, best or lossless", for messages and --help.
std::string VideoQualityNames();

// How ffmpeg turns the 320 x 200 RGB frames into the file: its filter chain and its encoder
// options, space-separated.
struct VideoEncoding {
  std::string_view filter;
  std::string_view codec_args;
};

// The encoding of `quality` in `container`, or nothing when that container cannot hold it.
std::optional<VideoEncoding> VideoEncodingFor(const VideoContainer& container,
                                              VideoQuality quality);
// The one line that refuses a video name and quality that do not go together, or nothing when
// they do (or the name is not a kind of video file at all, which is refused on its own).
std::string VideoQualityRefusal(const std::filesystem::path& path, VideoQuality quality);

}  // namespace host

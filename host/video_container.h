// The kinds of video file we write, chosen by the name's extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct VideoContainer {
  std::string_view extension;   // ".mp4"
  std::string_view muxer;       // ffmpeg's -f
  std::string_view codec_args;  // ffmpeg's encoder options, space-separated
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

}  // namespace host

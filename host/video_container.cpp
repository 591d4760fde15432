/*
 * Looks up two constant tables: one turns an output path's extension into ffmpeg's muxer and
 * encoder options, the other a quality's name into its enum value. The lookup and the list of
 * names for messages read the same table, so a row added there appears in both.
 */
#include "host/video_container.h"

#include <cctype>
#include <iterator>
#include <utility>

namespace host {

namespace {

// H.264 at a quality where the hard pixel edges survive; VP9 for the web's own container.
constexpr VideoContainer kContainers[] = {
    {".mp4", "mp4", "-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"},
    {".mkv", "matroska", "-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"},
    {".mov", "mov", "-c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p"},
    {".webm", "webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 20 -b:v 0"},
};

}  // namespace

std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Lower case first, so "CLIP.MP4" matches ".mp4". The cast matters: tolower is undefined for a
  // negative char. A path without an extension matches no row.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const VideoContainer& container : kContainers) {
    if (container.extension == extension) return container;
  }
  return std::nullopt;
}

std::string VideoContainerNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kContainers); ++i) {
    // The separator goes before every name but the first: with four rows, ", " at 1 and 2, " or "
    // at 3.
    if (i > 0) names += i + 1 == std::size(kContainers) ? " or " : ", ";
    names += kContainers[i].extension.substr(1);
  }
  return names;
}

namespace {

constexpr std::pair<std::string_view, VideoQuality> kQualities[] = {
    {"draft", VideoQuality::kDraft},
    {"good", VideoQuality::kGood},
    {"best", VideoQuality::kBest},
    {"lossless", VideoQuality::kLossless},
};

}  // namespace

std::optional<VideoQuality> VideoQualityNamed(std::string_view name) {
  for (const auto& [quality_name, quality] : kQualities) {
    // Unlike extensions, names match exactly: "Best" finds nothing.
    if (quality_name == name) return quality;
  }
  return std::nullopt;
}

std::string VideoQualityNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kQualities); ++i) {
    if (i > 0) names += i + 1 == std::size(kQualities) ? " or " : ", ";
    names += kQualities[i].first;
  }
  return names;
}

}  // namespace host

#include "host/outputs/video_container.h"

#include <cctype>
#include <iterator>
#include <utility>

namespace host {

namespace {

// "a, b or c": the words of a message that names the choices.
template <typename Items, typename Name>
std::string Alternatives(const Items& items, Name name) {
  std::string names;
  for (std::size_t i = 0; i < std::size(items); ++i) {
    if (i > 0) names += i + 1 == std::size(items) ? " or " : ", ";
    names += name(items[i]);
  }
  return names;
}

// H.264 where it plays everywhere, VP9 for the web's own container. The lossless archive is
// RGB H.264 in Matroska, which every ffmpeg-based player reads; MP4 and QuickTime players
// expect YUV there and WebM knows no lossless RGB, so lossless in them is refused rather than
// quietly made lossy.
constexpr VideoContainer kContainers[] = {
    {".mp4", "mp4", VideoCodec::kH264, false},
    {".mkv", "matroska", VideoCodec::kH264, true},
    {".mov", "mov", VideoCodec::kH264, false},
    {".webm", "webm", VideoCodec::kVp9, false},
};

}  // namespace

std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const VideoContainer& container : kContainers) {
    if (container.extension == extension) return container;
  }
  return std::nullopt;
}

std::string VideoContainerNames() {
  return Alternatives(kContainers, [](const VideoContainer& c) { return c.extension.substr(1); });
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
    if (quality_name == name) return quality;
  }
  return std::nullopt;
}

std::string VideoQualityNames() {
  return Alternatives(kQualities, [](const auto& quality) { return quality.first; });
}

namespace {

// The 4:3 picture of the time, each pixel 1.2 times as tall as wide, with hard edges.
constexpr std::string_view kNearest = "scale=1280:960:flags=neighbor";
// The same, but the picture is made whole in RGB before the encoder's 4:2:0 step, so that each
// chroma sample is taken from the 1280 x 960 picture (2 x 2 of the 4 x 4 of a pixel) rather than
// from the 320 x 200 one, where it would smear a pixel's colour into its neighbours'. It costs
// a serial pass in ffmpeg's main thread, so only the slow level pays for it.
constexpr std::string_view kNearestThenChroma = "scale=1280:960:flags=neighbor,format=gbrp";

// Indexed by VideoQuality; bench/outputs/measure_video.sh times them. superfast is the fastest
// preset that still uses CABAC and intra 4x4 / 8x8 partitions, which keep the pixel edges; on
// cheerfire veryfast took three times its time for 10% fewer bytes at the same CRF.
constexpr VideoEncoding kH264[] = {
    {kNearest, "-c:v libx264 -preset ultrafast -crf 20 -pix_fmt yuv420p"},
    {kNearest, "-c:v libx264 -preset superfast -crf 16 -pix_fmt yuv420p"},
    {kNearestThenChroma, "-c:v libx264 -preset veryfast -tune animation -crf 14 -pix_fmt yuv420p"},
};
constexpr VideoEncoding kVp9[] = {
    {kNearest, "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 32 -b:v 0"},
    {kNearest, "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 20 -b:v 0"},
    {kNearestThenChroma, "-c:v libvpx-vp9 -deadline realtime -cpu-used 5 -crf 16 -b:v 0"},
};
// Every pixel's RGB as it was: H.264 coding RGB itself at qp 0, no YUV step. On cheerfire
// FFV1 made a file a fifth the size but ran at 2.5-3 times real time against this one's 3.5-4:
// FFV1 codes one frame at a time, x264 several at once.
constexpr VideoEncoding kLossless = {kNearest, "-c:v libx264rgb -preset ultrafast -qp 0"};

}  // namespace

std::optional<VideoEncoding> VideoEncodingFor(const VideoContainer& container,
                                              VideoQuality quality) {
  if (quality == VideoQuality::kLossless) {
    if (!container.holds_lossless) return std::nullopt;
    return kLossless;
  }
  const auto level = static_cast<std::size_t>(quality);
  return container.lossy == VideoCodec::kH264 ? kH264[level] : kVp9[level];
}

std::string VideoQualityRefusal(const std::filesystem::path& path, VideoQuality quality) {
  const std::optional<VideoContainer> container = VideoContainerFor(path);
  if (!container || VideoEncodingFor(*container, quality)) return {};
  std::string homes;
  for (const VideoContainer& c : kContainers) {
    if (!c.holds_lossless) continue;
    if (!homes.empty()) homes += " or ";
    homes += c.extension;
  }
  return "--video-quality lossless is written only to " + homes + " (RGB H.264), not to " +
         std::string(container->extension);
}

}  // namespace host
